#include "sql/listaNaTela.h"

#include "controls/uTZamListView.h"
#include "sql/gruposResultado.h"

TListaApresentada listaApresentada(TZamListView &lista)
{
    return {lista.dados(), [&lista]() { return lista.width(); },
            [&lista]() { lista.viewport()->update(); }};
}

// The presenters on the list of a view: what they need of the widget is taken here, so that
// they themselves see the list's data only.

TExecutaSqlsPorBase::TExecutaSqlsPorBase(TZamListView &lista)
    : TExecutaSqlsPorBase(listaApresentada(lista))
{
}

void TExecutaSqlsPorBase::CriarColunas(TZamListView &lista, const QStringList &campos,
                                       const std::vector<TTipoCampoZam> &tipos)
{
    CriarColunas(lista.dados(), lista.width(), campos, tipos);
}

TExecutaSqlsPorResultado::TExecutaSqlsPorResultado(TZamListView &lista, int registrosPorFatia)
    : TExecutaSqlsPorResultado(listaApresentada(lista), registrosPorFatia)
{
}

TGruposResultado::TGruposResultado(TZamListView &lista)
    : TGruposResultado(lista.dados())
{
}
