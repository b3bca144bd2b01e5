/*
 * Builds one queued command from its text, its state and the sequence flag.
 */
#include "protocol/serialCommand.h"

serialCommand::serialCommand(const QString& cmd,
                             tarvoHostAdapter::tarvoSerialCommManagerState cmdEnum, bool sequence)
    : cmd(cmd), cmdEnum(cmdEnum), sequence(sequence) {}
