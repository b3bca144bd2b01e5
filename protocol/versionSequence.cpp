#include "protocol/versionSequence.h"

#include "protocol/adapterWindow.h"
#include "protocol/replyGrammar.h"
#include "protocol/serialCommand.h"

namespace {

// A version reply from its first blank on, the blank kept; the whole reply when it has none.
QString fromFirstBlank(const QString& response) {
  const qsizetype blank = response.indexOf(u' ');
  return blank < 0 ? response : response.mid(blank);
}

}  // namespace

versionSequence::versionSequence() : commandSequence(QStringLiteral("version")) {
  addCommand(std::make_shared<serialCommand>(QStringLiteral("+FWVER"), tarvoHostAdapter::fwVersionQuery, false));
  addCommand(std::make_shared<serialCommand>(QStringLiteral("+HWVER"), tarvoHostAdapter::hwVersionQuery, false));
  addCommand(std::make_shared<serialCommand>(QStringLiteral("+CMDVER"), tarvoHostAdapter::cmdVersionQuery, false));
  addCommand(std::make_shared<serialCommand>(QStringLiteral("+MODE 0 ?"), tarvoHostAdapter::modeQuery, false));
}

void versionSequence::beginSequence() {
  commandSequence::beginSequence();
  sendNextCommand();
}

void versionSequence::handleResponse(const QString& response) {
  commandSequence::handleResponse(response);
  adapterWindow* main = adapterWindow::instance();
  const std::shared_ptr<tarvoHostAdapter> tarvo = main != nullptr ? main->tarvo() : nullptr;

  if (tarvo) {
    switch (state) {
      case tarvoHostAdapter::fwVersionQuery:
        tarvo->setFWVersion(fromFirstBlank(response));
        break;
      case tarvoHostAdapter::hwVersionQuery:
        tarvo->setHWVersion(fromFirstBlank(response));
        break;
      case tarvoHostAdapter::cmdVersionQuery:
        tarvo->setCMDVersion(fromFirstBlank(response));
        break;
      case tarvoHostAdapter::modeQuery: {
        // Stored before the tabs are updated (the mode-query reply arm does it the other way round).
        const QString mode = replyGrammar::textFrom(response, 9);
        tarvo->operationMode = mode;
        main->updateTabsBasedOnMode(mode);
        break;
      }
      default:
        break;
    }
  }

  sendNextCommand();

  if (isComplete() && !endedByRefusal() && tarvo) {
    main->setFWVersionText(tarvo->getFWVersion());
    main->setHWVersionText(tarvo->getHWVersion());
    main->setCMDVersionText(tarvo->getCMDVersion());
    main->setModeFooterText(QStringLiteral("Mode: ") + tarvo->operationMode);
    // Compares with the firmware read-out, so it comes after the labels.
    main->updateDeviceFirmware(true);
  }
}
