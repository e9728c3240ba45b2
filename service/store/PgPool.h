#pragma once
// The PostgreSQL connections of one service instance: as many as calls run
// at once, each lent to one thread at a time.  A connection whose link
// failed is thrown away with every idle one (a server that went away took
// them all), and the next call connects anew, so the instance recovers by
// itself once the server is back.  Thread-safe.
#include "service/store/PgConnection.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TPgPool {
public:
    TPgPool(std::string uri, std::chrono::milliseconds statementTimeout);
    ~TPgPool();

    // Runs `work` on a connection.  When a connection kept from earlier turns
    // out dead before it answered anything, `work` runs once more on a new
    // one: that is what a restarted server looks like to its first caller.
    void Use(const std::function<void(TPgConnection&)>& work);
    const std::string& Name() const { return FName; }

private:
    std::unique_ptr<TPgConnection> Acquire(bool& reused);
    void Release(std::unique_ptr<TPgConnection> connection);
    void DropIdle();

    std::string FUri, FName;
    std::chrono::milliseconds FTimeout;
    std::mutex FLock;
    std::vector<std::unique_ptr<TPgConnection>> FIdle;
};
