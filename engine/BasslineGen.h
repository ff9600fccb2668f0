#pragma once
#include "PatternModel.h"
