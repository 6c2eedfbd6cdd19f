#pragma once
// The labels the geographic map draws over whichever view it shows.

#include "tessaly/common/pointer_lists.h"

#include <string>

// One label: a text at a point, degrees.
class TANUQCustomMapObject
{
public:
    virtual ~TANUQCustomMapObject() = default;

    double Longitude = 0;
    double Latitude = 0;
    std::string Text; // bytes of the system code page
};

// The labels in the order they were added; owns them, so deleting or
// clearing frees them.
using TANUQMapObjectsList = AClassesList<TANUQCustomMapObject>;
