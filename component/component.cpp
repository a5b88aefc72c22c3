// The component's exports are defined by the add-in frame in addin/; this unit
// only gives the shared library a translation unit of its own.
