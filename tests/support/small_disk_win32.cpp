#include "support/small_disk.h"

// A small disk is a tmpfs mount, which Windows has no counterpart of that a
// test could make without an administrator: never mounted, so the tests skip.
SmallDisk::SmallDisk(QString folder, int) : _folder(std::move(folder)) {}

SmallDisk::~SmallDisk() = default;

void SmallDisk::fill() {}

void SmallDisk::free() {}
