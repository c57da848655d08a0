#pragma once

#include "platform/erros.h"

#include <QString>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

// A query that only reads may still call a stored procedure, a function or a view (over a
// procedure) that writes: a sequence stepped, a row inserted, another session's attachment
// deleted, a statement run elsewhere. The read-only transaction stops none of them, and the
// server classifies such a text as a query. What a text would run is found before it runs:
// the procedures, functions, views and packages it names, then everything they use in turn,
// as the server records it (RDB$DEPENDENCIES), each source read as the typed text is
// (motivoDeEscrita).
//
// The message that refuses the text in this database, naming the routine, the chain that
// leads to it and what it does; empty when none of them writes. A routine whose source is
// not stored (or runs in an external engine) is refused too: what it does cannot be known.
// A function of an external library (a UDF, with a module name) runs no SQL of its own and
// is let through. Fails (Firebird::FbException) when the server cannot be asked.
QString rotinaQueAltera(Firebird::IAttachment *anexo, Firebird::ITransaction *transacao,
                        const QString &sql);

// The failure of a text refused in a database for a routine it uses (rotinaQueAltera's
// message): the user may choose to run it there anyway.
class ERotinaRecusada : public EZamErro
{
public:
    using EZamErro::EZamErro;
};

// Whether a prepared text may use a routine or a view at all, from the server's detailed
// plan of it and from its text, without reading the catalogue: its plan reads procedures
// ("Procedure \"P\"") or goes through a view (an alias chain of more than one name, "as \"V
// T\""), or its text calls something that is not one of the language's own functions. A
// query over tables alone, the common case, needs nothing more.
bool podeUsarRotina(const QString &planoDetalhado, const QString &sql);
