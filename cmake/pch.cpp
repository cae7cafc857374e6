// The target that compiles cmake/pch.hpp for the others to reuse.
