#pragma once
// One function per probe command; each prints its results or throws ProbeError.
#include "Arguments.h"

namespace n5::probe {

void WaitWindow(const Arguments& args);
void ListControls(const Arguments& args);
void Text(const Arguments& args);
void Click(const Arguments& args);
void Key(const Arguments& args);
void Clipboard(const Arguments& args);
void Rect(const Arguments& args);
void Close(const Arguments& args);
void WaitGone(const Arguments& args);
void Windows(const Arguments& args);
void Pid(const Arguments& args);

}  // namespace n5::probe
