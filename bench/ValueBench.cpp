// filled by the value work
