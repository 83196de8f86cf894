#pragma once
// The static tables that every terrain chunk shares: the box quadtree of a
// 32 x 32-cell chunk (1365 boxes, breadth first) and the canonical triangle
// bisection tree of a size-32 box (4094 nodes), with the vertex numbering
// that is also the vertex order of a chunk's full vertex buffer. Built at
// compile time; read-only.

#include <cstdint>

constexpr unsigned CHUNK_SIZE_LOG2 = 5;
constexpr unsigned CHUNK_CELLS = 1u << CHUNK_SIZE_LOG2;         // 32
constexpr unsigned CHUNK_VERTS_PER_SIDE = CHUNK_CELLS + 1;       // 33
constexpr unsigned TRN_CHUNK_VERTS = CHUNK_VERTS_PER_SIDE * CHUNK_VERTS_PER_SIDE;  // 1089
constexpr unsigned TRN_BOXES = 1365;
constexpr unsigned TRN_SPLITTABLE_BOXES = 341;  // sizes 32 .. 2
constexpr unsigned TRN_TREE_NODES = 4094;       // canonical tree of a size-32 box
constexpr unsigned TRN_TRI_MAP_BITS = 4096;

// Edge codes: low bits are the border-edge mask bits.
constexpr uint8_t EDGE_VERTICAL = 16;
constexpr uint8_t EDGE_HORIZONTAL = 32;
constexpr uint8_t EDGE_LEFT = 17;
constexpr uint8_t EDGE_RIGHT = 18;
constexpr uint8_t EDGE_TOP = 36;
constexpr uint8_t EDGE_BOTTOM = 40;

// Directions towards neighbouring chunks; the opposite of d is d ^ 1.
constexpr unsigned DIR_WEST = 0;
constexpr unsigned DIR_EAST = 1;
constexpr unsigned DIR_NORTH = 2;
constexpr unsigned DIR_SOUTH = 3;
constexpr unsigned DIRECTIONS = 4;

// Per-edge slot order of the box neighbour table: left, right, top, bottom.
constexpr unsigned BOX_EDGE_LEFT = 0;
constexpr unsigned BOX_EDGE_RIGHT = 1;
constexpr unsigned BOX_EDGE_TOP = 2;
constexpr unsigned BOX_EDGE_BOTTOM = 3;

struct TrnBoxInfo {
    uint8_t size;        // cells
    uint8_t col, row;    // top-left corner
    uint8_t borderMask;  // 1 left, 2 right, 4 top, 8 bottom chunk border
    uint16_t neighbour[4];  // same-size box across left, right, top, bottom (mirrored across the chunk border)
    uint16_t triBitOffset;  // first bit of the box in the 4096-bit triangle map
    uint8_t firstChildOffset;  // first child visited = 4i + 1 + this
    uint16_t nextChild;        // the sibling visited after this box (0 after the last)
};

struct TrnNodeInfo {
    uint16_t vert[3];       // apex, then the hypotenuse's ends
    uint16_t baseNeighbour; // node sharing the hypotenuse (mirrored in the adjacent box on the border)
    uint8_t border;         // one side lies on the box border
};

struct TrnVertPos {
    uint8_t col, row;
};

struct TrnTables {
    TrnBoxInfo box[TRN_BOXES];
    TrnNodeInfo node[TRN_TREE_NODES];
    TrnVertPos vert[TRN_CHUNK_VERTS];
    uint16_t gridToVert[TRN_CHUNK_VERTS];  // row * 33 + col -> vertex number
    uint16_t square[TRN_SPLITTABLE_BOXES][2];
};

extern const TrnTables g_trnTables;

constexpr unsigned TrnNodeDepth(unsigned node) {
    unsigned d = 0;
    for (unsigned n = node + 2; n > 3; n >>= 1) ++d;
    return d;
}

// The edge of the receiving chunk that faces a sender in direction d.
constexpr uint8_t TrnEdgeFacing(unsigned dir) {
    constexpr uint8_t EDGES[DIRECTIONS] = {EDGE_RIGHT, EDGE_LEFT, EDGE_BOTTOM, EDGE_TOP};
    return EDGES[dir];
}

constexpr unsigned TrnEdgeSlot(uint8_t edge) {
    return edge == EDGE_LEFT ? BOX_EDGE_LEFT : edge == EDGE_RIGHT ? BOX_EDGE_RIGHT : edge == EDGE_TOP ? BOX_EDGE_TOP
                                                                                                      : BOX_EDGE_BOTTOM;
}

constexpr uint8_t TrnEdgeOpposite(uint8_t edge) {
    return edge == EDGE_LEFT ? EDGE_RIGHT : edge == EDGE_RIGHT ? EDGE_LEFT : edge == EDGE_TOP ? EDGE_BOTTOM : EDGE_TOP;
}

// The chunk direction an edge code points to.
constexpr unsigned TrnEdgeDirection(uint8_t edge) {
    return edge == EDGE_LEFT ? DIR_WEST : edge == EDGE_RIGHT ? DIR_EAST : edge == EDGE_TOP ? DIR_NORTH : DIR_SOUTH;
}
