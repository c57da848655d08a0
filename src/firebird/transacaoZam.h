#pragma once

namespace Firebird {
class ITransaction;
} // namespace Firebird

class TAnexoZam;

// A transaction on an open attachment that only reads, reading what is committed: it never
// waits for a lock and cannot write. Rolled back with the object (it only read, so rolling
// it back loses nothing). The constructor fails (Firebird::FbException) when the server does
// not start it, as on an attachment whose connection is gone.
class TTransacaoZam
{
public:
    explicit TTransacaoZam(TAnexoZam &anexo);
    ~TTransacaoZam();
    TTransacaoZam(const TTransacaoZam &) = delete;
    TTransacaoZam &operator=(const TTransacaoZam &) = delete;

    Firebird::ITransaction *interface() const { return FTransacao; }
    // Rolls back. Safe to call again, also on a broken connection; never throws.
    void encerrar() noexcept;

private:
    Firebird::ITransaction *FTransacao = nullptr;
};
