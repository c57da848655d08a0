#pragma once

#include "sql/execucaoSql.h"

class TZamListView;

// The list a TZamListView shows, as the presenters fill it: its data, the width the view has
// when asked, and a repaint of its rows. The view must outlive what is given this.
TListaApresentada listaApresentada(TZamListView &lista);
