// Marks the namespace functions and types that leave the library.
#pragma once

#define DYBYS_EXPORT __attribute__((visibility("default")))
