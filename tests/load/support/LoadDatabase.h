#pragma once
// The demo database the load runs serve: a few hundred stocks, so that
// set-up stays quick and answers stay realistic in size.  Made once per
// build directory.  QB_LOAD_DB may name a PostgreSQL database (a
// postgresql:// URI) to serve instead; its stock tables are filled with the
// same data first.
#include <string>

const std::string& LoadDatabasePath();
