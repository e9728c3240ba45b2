#pragma once
// The demo database the load runs serve: a few hundred stocks, so that
// set-up stays quick and answers stay realistic in size.  Made once per
// build directory.
#include <string>

const std::string& LoadDatabasePath();
