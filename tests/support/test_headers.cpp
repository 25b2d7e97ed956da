// The object the tests' precompiled header is made for; it holds nothing itself.
