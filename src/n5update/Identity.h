#pragma once
#include "cp210x/Identity.h"

namespace n5::update {

using cp210x::Identity;

}  // namespace n5::update
