#pragma once
// Marks what the print library shows its host. The library is built with
// hidden visibility, so everything else stays inside it.

#define VOKPRINT_EXPORT __attribute__((visibility("default")))
