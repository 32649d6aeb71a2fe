// A module that only carries resources; the test loads it as data.
