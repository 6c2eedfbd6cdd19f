#pragma once
// The global id-to-name lists: the order statuses with their colours, and
// the dictionaries of a session. Main thread only.

#include <cstdint>

// Status colours as the grids keep them: 0x00BBGGRR (red in the lowest byte).
inline constexpr std::uint32_t StatusColorOrdered = 0x0000E0E0;
inline constexpr std::uint32_t StatusColorHold = 0x00FF8080;
inline constexpr std::uint32_t StatusColorScheduled = 0x006EBABA;
inline constexpr std::uint32_t StatusColorCompleted = 0x00AEFFC3;
inline constexpr std::uint32_t StatusColorDeleted = 0x00000000;

// Empties StatusNames and fills it with the five status words, "Ordered"
// first and "Deleted" last, each with its colour as the object.
void NUQ_InitStatusColors();
// Empties the personnel, area, customer and owner names and the list of
// loaded order queries.
void NUQ_ClearDictionaries();
// True when the default orders query (AllActiveOrdersQuery) was sent and its
// request has completed.
bool NUQ_IsOrdersQueryLoaded();
