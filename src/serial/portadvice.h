#pragma once

#include "devicestate.h"
#include "ecommerror.h"
#include "portfacts.h"

#include <QString>

// What the operator can do about a port that would not open: the error box's second paragraph,
// in the language of the file last read; empty when there is nothing to advise. It follows from
// the facts alone: a group is suggested only when it may read and write the node and joining
// it does not give away the system (root, tty); a folder that may not be entered is named.
// code: the error's number; wentAway: the device hung up while open, since the last opening
// (told only with a failure of the system's, whose code is positive).
QString PortAdvice(const LanguageTexts& texts, const PortFacts& facts, ECommError::Kind kind,
                   int code, bool wentAway);
