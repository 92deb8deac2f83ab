// filled by the memory-manager work
