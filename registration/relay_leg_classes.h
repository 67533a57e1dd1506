// The leg classes of a relay class: the classes that follow it in the class table, leg
// k of class c in class c + k.
#pragma once

#include <cstdint>
#include <span>

#include "core/operator_message.h"
#include "platform/window/messages.h"

namespace tikora {

// Creates or reuses one class per leg after relay class `cls`, named after it ("Osuus k").
// Returns legs + 1; -1 when they do not fit ("Sarjoja ei sovi enempää"), another negative
// value when a class could not be created.
int AddRelayLegClasses(int cls, const OperatorNotice& notice = {});

// legClasses[k] := the class of leg k (entry 0 the class itself): cls + k, corrected from
// the class's first team (its record `skip` left out). Returns the number of legs in
// another class than cls + k; -1 when the class has no team; -2 when its legs exceed
// `legs` or the array.
int GetTeamLegClasses(int cls, std::span<int16_t> legClasses, int legs, int skip);

// The codes of the classes of legs 1..legs into a combo; the result of GetTeamLegClasses.
int FillLegClassCombo(int cls, platform::Hwnd dialog, int comboId);

}  // namespace tikora
