// filled by the platform-support work
