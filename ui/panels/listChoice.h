#pragma once

class QComboBox;

// The settings lists of the SPI and UART pages are chosen from, never typed into: only a chosen
// row reaches the adapter.
namespace listChoice {

// True when the list shows the text of its selected row (or no row and no text), so its Change is
// a choice. Otherwise the typed text is replaced by the row's again, without raising Change, and
// the result is false.
bool rowChosen(QComboBox& list);

}  // namespace listChoice
