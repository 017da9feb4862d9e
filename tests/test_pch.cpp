// The precompiled headers for the tests are built with this empty unit.
