#pragma once
// Everything of the MATH namespace in one include.
#include "core/math/Geometry.h"
#include "core/math/Matrix.h"
#include "core/math/Random.h"
#include "core/math/Vector.h"
