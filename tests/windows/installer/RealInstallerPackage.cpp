// A module that only carries resources: the real 32-bit installer as the
// carried one. The test loads it as data.
