// The object the layers' precompiled headers are made for; it holds nothing itself.
