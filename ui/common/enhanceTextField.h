#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>

// Single-line entry field that applies its value on Return, keypad Enter and every loss of focus.
// Return and Enter are always swallowed (even with no ApplyValue receiver). Every other key goes
// to KeyDown first, which may swallow it by returning true; with no KeyDown set, every key is
// taken. Ctrl chords and bare modifier keys skip KeyDown (bypassesKeyDown) and work as anywhere. Setting the text from code raises nothing.
class enhanceTextField : public QLineEdit {
  Q_OBJECT
 public:
  explicit enhanceTextField(QWidget* parent = nullptr);

  // Receives the key text (see platformKeyText); true swallows the key.
  std::function<bool(const QString& key)> KeyDown;

  // Has no effect; kept as part of the field's interface.
  virtual void ApplyNewValue();

 signals:
  void ApplyValue();
  void LostFocus();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};
