#pragma once
// The address search of the address finder: the city-name candidates tried
// one after the other, the search request (code 104), the decoding of the
// reply blocks (code 105) and the patterns of the local city look-up.

#include <cstdint>
#include <string>
#include <vector>

class NetBufferList;

constexpr std::int32_t AddressSearchCode = 104;
constexpr std::int32_t AddressSearchParam = 16;
constexpr std::int32_t AddressReplyCode = 105;
// Where the results of a reply block begin, and the not-found flag's place.
constexpr std::int64_t AddressReplyHead = 24;
constexpr std::int64_t AddressNotFoundOffset = 20;
// The sixth field of a result: quality, latitude and longitude.
constexpr std::int64_t AddressPositionSize = 20;

// The city-name candidates of a city text, shortest first: words are split
// at blanks and "-", each word capitalised, and the text up to each word's
// end is a candidate ("san  antonio" gives "San", "San Antonio";
// "WILKES-BARRE" gives "Wilkes", "Wilkes-Barre"). No candidate twice.
std::vector<std::string> NUQ_CityCandidates(const std::string &cityText);

// The six text blocks of a search request: "-1", "USA", the state, the city
// candidate, the street and the ZIP code.
void NUQ_AddressSearchBlocks(NetBufferList &blocks, const std::string &state,
                             const std::string &city, const std::string &street,
                             const std::string &zip);

// One result row. Texts left empty were not sent; a zero float is no
// position.
struct TAddressResult
{
    std::string State;
    std::string City;
    std::string Address;
    std::string Zip;
    std::uint32_t Quality = 0;
    float Latitude = 0;
    float Longitude = 0;
    bool HasPosition() const { return Latitude != 0.0f && Longitude != 0.0f; }
};

struct TAddressReply
{
    bool NotFound = false; // the server found nothing for the candidate
    bool Short = false;    // no block, or a block without its 24-byte head
    // The rows in the order shown: each time a result's quality (unsigned)
    // beats the best so far it moves to the top, the others keep their
    // order. A result cut short still shows what it got.
    std::vector<TAddressResult> Rows;
    // Decoding stopped at a length that is negative, runs past the block, or
    // leaves the sixth field under 20 bytes; the rows before it stay.
    bool Truncated = false;
};

// Decodes one reply block of `length` bytes (none: a reply without blocks).
// Every length is checked in 64-bit arithmetic before it is used.
TAddressReply NUQ_DecodeAddressReply(const std::uint8_t *block, std::int64_t length);

// A LIKE pattern that finds `text` anywhere, with "%", "_" and the escape
// character "\" of the text taken as themselves (ESCAPE '\').
std::string NUQ_LikeContains(const std::string &text);
