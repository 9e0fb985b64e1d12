#pragma once
// The shared routines, all in one include.
#include "core/Unit_Pub_archive.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_scramble.h"
#include "core/Unit_Pub_settings.h"
#include "core/Unit_Pub_tables.h"
