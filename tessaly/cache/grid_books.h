#pragma once
// The selection book of a data grid: the records selected in it, kept by the
// grid's data bridge. Main thread only.

class ASDMGrid;
class TABook;

// The selection of the grid's bridge; null for a grid without a bridge.
TABook *NUQ_GetGridBook(const ASDMGrid *grid);
