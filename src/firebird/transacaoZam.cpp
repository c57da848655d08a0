/*
 * Starts the read-only, read-committed transaction that waits for no lock, and ends it only
 * through encerrar, which the destructor also calls.
 */
#include "firebird/transacaoZam.h"

#include "firebird/anexoZam.h"
#include "firebird/statusFirebird.h"

using namespace Firebird;

TTransacaoZam::TTransacaoZam(TAnexoZam &anexo)
{
    TStatusFirebird status;
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                        isc_tpb_rec_version, isc_tpb_nowait};
    FTransacao = anexo.interface()->startTransaction(&status, sizeof tpb, tpb);
}

TTransacaoZam::~TTransacaoZam()
{
    encerrar();
}

void TTransacaoZam::encerrar() noexcept
{
    if (!FTransacao)
        return;
    // Under the Firebird API a successful rollback releases the interface itself, so the interface
    // is released here only after a failure.
    CheckStatusWrapper status(mestreFirebird()->getStatus());
    FTransacao->rollback(&status);
    if (status.getState() & IStatus::STATE_ERRORS)
        FTransacao->release();
    status.dispose();
    FTransacao = nullptr;
}
