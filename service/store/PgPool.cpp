#include "service/store/PgPool.h"

TPgPool::TPgPool(std::string uri, std::chrono::milliseconds statementTimeout)
    : FUri(std::move(uri)), FName(RedactedUri(FUri)), FTimeout(statementTimeout) {}

TPgPool::~TPgPool() = default;

std::unique_ptr<TPgConnection> TPgPool::Acquire(bool& reused) {
    {
        std::lock_guard lock(FLock);
        if (!FIdle.empty()) {
            auto connection = std::move(FIdle.back());
            FIdle.pop_back();
            reused = true;
            return connection;
        }
    }
    reused = false;
    return std::make_unique<TPgConnection>(FUri, FTimeout);
}

void TPgPool::Release(std::unique_ptr<TPgConnection> connection) {
    std::lock_guard lock(FLock);
    FIdle.push_back(std::move(connection));
}

void TPgPool::DropIdle() {
    std::vector<std::unique_ptr<TPgConnection>> gone;
    {
        std::lock_guard lock(FLock);
        gone.swap(FIdle);
    }
}

void TPgPool::Use(const std::function<void(TPgConnection&)>& work) {
    for (int attempt = 0;; ++attempt) {
        bool reused = false;
        std::unique_ptr<TPgConnection> connection = Acquire(reused);
        try {
            work(*connection);
        } catch (...) {
            if (!connection->Broken()) {
                Release(std::move(connection));
                throw;
            }
            bool retry = reused && !connection->TimedOut() && attempt == 0;
            connection.reset();
            DropIdle();
            if (retry)
                continue;
            throw;
        }
        Release(std::move(connection));
        return;
    }
}
