/*
 * Keeps the rows, columns and groups behind a list view and tells an IAvisosLista listener about
 * each change. Rows are stored packed as TZamLinhaGuardada. In group view, rows sit under the
 * first group with their id, and only groups that have rows are shown: FVisiveis and FFilhos hold
 * them, and FPosVisivel and FPosFilho map back. Small changes patch these maps and send before and
 * after notices. Larger ones go through abrirRecomposicao and fecharRecomposicao, which may nest
 * and rebuild once at the outermost close. Filtering reloads FItens from a cache of every row, and
 * sorting builds one text key per cell.
 */
#include "controls/dadosLista.h"

#include <QCollator>
#include <QDate>
#include <QScopeGuard>
#include <algorithm>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Text helpers

QString aparar(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    // Every code unit at or below 32 counts as a blank, so control characters are trimmed as well.
    // A text made only of such units gives an empty string.
    while (inicio < fim && texto.at(inicio).unicode() <= 32)
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= 32)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

// ---------------------------------------------------------------------------------------------
// Sort keys

EZamListView::EZamListView(const QString &mensagem)
    : FMensagem(mensagem)
    , FUtf8(mensagem.toUtf8())
{
}

namespace {

// Only ASCII 0 to 9 count, not digits from other scripts.
bool ehDigito(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Pairs each row with its key, so that each key is computed once rather than at every comparison.
struct TParOrdenacao
{
    QString Chave;
    TZamLinhaGuardada Registro;
};

// Moves the element at de to para and shifts the ones between by one step. With de 1 and para 3,
// {a,b,c,d} becomes {a,c,d,b}; with de 3 and para 1 it becomes {a,d,b,c}. When de equals para,
// nothing moves.
template <typename V> void rodar(V &v, int de, int para)
{
    if (de < para)
        std::rotate(v.begin() + de, v.begin() + de + 1, v.begin() + para + 1);
    else
        std::rotate(v.begin() + para, v.begin() + de, v.begin() + de + 1);
}

} // namespace

// Tests only the shape. The first day digit must be 0 to 3 and the first month digit 0 or 1, so
// "39/19/2020" passes here and is left for QDate to reject.
bool EhData(const QString &texto)
{
    if (texto.size() != 10)
        return false;
    const auto entre = [&texto](int i, char16_t de, char16_t ate) {
        return texto.at(i).unicode() >= de && texto.at(i).unicode() <= ate;
    };
    return entre(0, u'0', u'3') && ehDigito(texto.at(1)) && texto.at(2) == u'/' &&
           entre(3, u'0', u'1') && ehDigito(texto.at(4)) && texto.at(5) == u'/' &&
           ehDigito(texto.at(6)) && ehDigito(texto.at(7)) && ehDigito(texto.at(8)) &&
           ehDigito(texto.at(9));
}

bool EhDataHora(const QString &texto)
{
    const auto digito = [&texto](int i) { return ehDigito(texto.at(i)); };
    // The size test runs first, so the at calls stay inside the text. Hours and minutes are any
    // two digits, so "25:99" also passes.
    return texto.size() == 16 && EhData(texto.left(10)) && texto.at(10) == u' ' && digito(11) &&
           digito(12) && texto.at(13) == u':' && digito(14) && digito(15);
}

bool EhNumero(const QString &texto)
{
    // Separators are only dropped later, never read, so "1.234" and "1234" get the same key.
    return !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), [](QChar c) {
        return ehDigito(c) || c == u',' || c == u'.';
    });
}

QString SomenteDigitos(const QString &texto)
{
    QString digitos;
    digitos.reserve(texto.size());
    for (const QChar c : texto) {
        if (ehDigito(c))
            digitos.append(c);
    }
    return digitos;
}

// Makes a text whose collated order follows the cell's value. Dates become yyyyMMdd, date-times
// yyyyMMddhhmm, and numbers 20 zero-padded digits; other text is returned unchanged. For example,
// "05/03/2021 14:30" gives "20210305" + "14" + "30", and "1234" gives sixteen zeros followed by
// 1234.
QString ChaveOrdenacao(const QString &texto)
{
    // A date with its time, as the catalogue shows it, sorts by when it is, not by its day.
    if (EhDataHora(texto))
        return ChaveOrdenacao(texto.left(10)) + texto.mid(11, 2) + texto.mid(14, 2);
    if (EhData(texto)) {
        // The shape test already fixes day, month, year and the slashes, as the program's
        // users write dates; reading it through the machine's locale format could only
        // disagree with that test.
        const QDate data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
        // "31/02/2020" passes the shape test but fails here, which throws.
        if (!data.isValid())
            throw EZamListView(QStringLiteral("'%1' is not a valid date").arg(texto));
        return QStringLiteral("%1%2%3")
            .arg(data.year(), 4, 10, QChar(u'0'))
            .arg(data.month(), 2, 10, QChar(u'0'))
            .arg(data.day(), 2, 10, QChar(u'0'));
    }
    if (EhNumero(texto)) {
        // 64 bits, so that sizes of databases beyond 20 GiB still sort.
        const QString digitos = SomenteDigitos(texto);
        bool ok = false;
        const qint64 valor = digitos.toLongLong(&ok);
        // A run of digits too long for qint64 fails the conversion and throws. Twenty digits is
        // always enough for a value that succeeds.
        if (!ok)
            throw EZamListView(QStringLiteral("'%1' is not a valid integer value").arg(digitos));
        return QStringLiteral("%1").arg(valor, 20, 10, QChar(u'0'));
    }
    return texto;
}

// ---------------------------------------------------------------------------------------------
// TZamLinhaGuardada

struct TZamLinhaGuardada::TExtras
{
    // Item fields that are rarely set, kept out of line. The defaults below are what extrasDe
    // compares against, so a row whose fields all match them stores no TExtras.
    std::shared_ptr<void> Data;
    int ImageIndex = -1;
    int Indent = 0;
    int OverlayIndex = -1;
    int StateIndex = -1;
};

namespace {

// Stores a 32-bit count as two UTF-16 code units, high half first: 70000 (0x11170) becomes 0x0001
// then 0x1170.
void escreverNumero(QString &textos, quint32 n)
{
    textos.append(QChar(char16_t(n >> 16)));
    textos.append(QChar(char16_t(n & 0xFFFF)));
}

} // namespace

// A row with only a caption keeps the caption as FTextos. Otherwise FTextos is packed: the cell
// count, then each cell's length (each as two code units), then the texts back to back. Caption
// "ab" with the subitem "xyz" gives [0,2][0,2][0,3]"abxyz", 11 code units, which is exactly what
// tamanho reserves.
TZamLinhaGuardada::TZamLinhaGuardada(const TZamListItem &it)
    : GroupID(it.GroupID)
    , Checked(it.Checked)
    , FExtras(extrasDe(it))
{
    if (it.SubItems.isEmpty()) {
        FUmaCelula = true;
        FTextos = it.Caption;
        return;
    }
    const qsizetype celulas = 1 + it.SubItems.size();
    qsizetype tamanho = 2 + 2 * celulas + it.Caption.size();
    for (const QString &s : it.SubItems)
        tamanho += s.size();
    FTextos.reserve(tamanho);
    escreverNumero(FTextos, quint32(celulas));
    escreverNumero(FTextos, quint32(it.Caption.size()));
    for (const QString &s : it.SubItems)
        escreverNumero(FTextos, quint32(s.size()));
    FTextos.append(it.Caption);
    for (const QString &s : it.SubItems)
        FTextos.append(s);
}

// The copy gets its own TExtras. The Data inside it remains a shared_ptr to the same object.
TZamLinhaGuardada::TZamLinhaGuardada(const TZamLinhaGuardada &outra)
    : GroupID(outra.GroupID)
    , Checked(outra.Checked)
    , FUmaCelula(outra.FUmaCelula)
    , FTextos(outra.FTextos)
    , FExtras(outra.FExtras ? std::make_unique<TExtras>(*outra.FExtras) : nullptr)
{
}

// Goes through the copy constructor, so FExtras is duplicated in the same way.
TZamLinhaGuardada &TZamLinhaGuardada::operator=(const TZamLinhaGuardada &outra)
{
    if (this != &outra)
        *this = TZamLinhaGuardada(outra);
    return *this;
}

TZamLinhaGuardada::~TZamLinhaGuardada() = default;

std::unique_ptr<TZamLinhaGuardada::TExtras> TZamLinhaGuardada::extrasDe(const TZamListItem &it)
{
    const TExtras padrao;
    if (!it.Data && it.ImageIndex == padrao.ImageIndex && it.Indent == padrao.Indent &&
        it.OverlayIndex == padrao.OverlayIndex && it.StateIndex == padrao.StateIndex)
        return nullptr;
    return std::make_unique<TExtras>(
        TExtras{it.Data, it.ImageIndex, it.Indent, it.OverlayIndex, it.StateIndex});
}

// Reads back what escreverNumero wrote at pos and pos + 1.
quint32 TZamLinhaGuardada::lerNumero(const QString &textos, qsizetype pos)
{
    return (quint32(textos.at(pos).unicode()) << 16) | textos.at(pos + 1).unicode();
}

// Walks the length table to find where the column starts. For column 1 of the packed example,
// inicio is 2 + 2*2 = 6, plus the caption's length 2, giving 8, and the length 3 there gives
// "xyz". The cost grows with the column number, and columns out of range give an empty view.
QStringView TZamLinhaGuardada::texto(int coluna) const
{
    if (FUmaCelula)
        return coluna == 0 ? QStringView(FTextos) : QStringView();
    if (FTextos.isEmpty() || coluna < 0)
        return {};
    const qsizetype celulas = lerNumero(FTextos, 0);
    if (coluna >= celulas)
        return {};
    qsizetype inicio = 2 + 2 * celulas;
    for (int c = 0; c < coluna; ++c)
        inicio += lerNumero(FTextos, 2 + 2 * c);
    return QStringView(FTextos).mid(inicio, lerNumero(FTextos, 2 + 2 * coluna));
}

// Fields held in TExtras keep TZamListItem's own defaults when the row stored none.
TZamListItem TZamLinhaGuardada::item() const
{
    TZamListItem it;
    it.GroupID = GroupID;
    it.Checked = Checked;
    if (FExtras) {
        it.Data = FExtras->Data;
        it.ImageIndex = FExtras->ImageIndex;
        it.Indent = FExtras->Indent;
        it.OverlayIndex = FExtras->OverlayIndex;
        it.StateIndex = FExtras->StateIndex;
    }
    if (FUmaCelula) {
        it.Caption = FTextos;
        return it;
    }
    if (FTextos.isEmpty())
        return it;
    const int celulas = int(lerNumero(FTextos, 0));
    it.Caption = texto(0).toString();
    // The first cell is the caption, so there is one subitem fewer than there are cells.
    it.SubItems.reserve(celulas - 1);
    for (int c = 1; c < celulas; ++c)
        it.SubItems.append(texto(c).toString());
    return it;
}

// Returns a plain pointer, which findData compares by identity. A row without extras gives
// nullptr.
const void *TZamLinhaGuardada::data() const
{
    return FExtras ? FExtras->Data.get() : nullptr;
}

// Only GroupID, the texts and Data carry over. Checked and the image, indent, overlay and state
// indexes keep their defaults, so rows restored from the filter cache come back without them.
TZamLinhaGuardada TZamLinhaGuardada::semMarcas() const
{
    TZamLinhaGuardada copia;
    copia.GroupID = GroupID;
    copia.FUmaCelula = FUmaCelula;
    copia.FTextos = FTextos;
    if (FExtras && FExtras->Data) {
        copia.FExtras = std::make_unique<TExtras>();
        copia.FExtras->Data = FExtras->Data;
    }
    return copia;
}

// ---------------------------------------------------------------------------------------------
// TFilhosGrupo

static_assert(sizeof(TFilhosGrupo) <= sizeof(void *) + 2 * sizeof(int),
              "a group's rows take a pointer and two counts");

// Only grows. The elements are copied through begin and end into the new block before liberar
// releases the old storage, so that order must stay.
void TFilhosGrupo::reserve(int n)
{
    if (n <= FCapacidade)
        return;
    int *novos = new int[std::size_t(n)];
    std::copy(begin(), end(), novos);
    liberar();
    FValor.externos = novos;
    FCapacidade = n;
}

void TFilhosGrupo::push_back(int linha)
{
    // Doubling when full keeps the cost of n pushes at amortised constant copying per element.
    if (FTamanho == FCapacidade)
        reserve(2 * FCapacidade);
    dados()[FTamanho++] = linha;
}

void TFilhosGrupo::insert(const int *onde, int n, int linha)
{
    // The offset is taken before reserve, because reserve may move the storage and leave onde
    // pointing at freed memory.
    const int pos = int(onde - begin());
    if (FTamanho + n > FCapacidade)
        reserve(FTamanho + n);
    int *d = dados();
    std::copy_backward(d + pos, d + FTamanho, d + FTamanho + n);
    std::fill(d + pos, d + pos + n, linha);
    FTamanho += n;
}

void TFilhosGrupo::erase(const int *onde)
{
    const int pos = int(onde - begin());
    int *d = dados();
    // Shifts the tail left by one; the capacity stays as it is.
    std::copy(d + pos + 1, d + FTamanho, d + pos);
    --FTamanho;
}

// ---------------------------------------------------------------------------------------------
// TZamListaDados

TZamListaDados::TZamListaDados(IAvisosLista &avisos)
    : FAvisos(avisos)
{
}

// --- recomposition ---------------------------------------------------------------------------

void TZamListaDados::abrirRecomposicao()
{
    // Told while the data is still whole, so that the listener can read it.
    if (FNivelReset == 0)
        FAvisos.antesDeRecompor();
    // Counts nested openings. Every method that checks FNivelReset skips its own notices while it
    // is above zero.
    ++FNivelReset;
}

void TZamListaDados::fecharRecomposicao()
{
    // Only the outermost close rebuilds and notifies, so nested pairs cost a single rebuild.
    if (--FNivelReset > 0)
        return;
    remontarMapa();
    FAvisos.depoisDeRecompor();
}

// --- group layout ----------------------------------------------------------------------------

void TZamListaDados::reindexarGrupos()
{
    FGrupoPorId.clear();
    // With no group left, the keys of the next ones start a map of their own.
    if (FChavesGrupo.empty())
        FGrupoPorChave.recomecar(FProximaChave);
    else
        FGrupoPorChave.clear();
    // Going forward and inserting an id only when it is missing leaves each id on its lowest group
    // index.
    for (int i = 0; i < int(FGrupos.size()); ++i) {
        if (!FGrupoPorId.contains(FGrupos[std::size_t(i)].GroupID))
            FGrupoPorId.insert(FGrupos[std::size_t(i)].GroupID, i);
        FGrupoPorChave.insert(FChavesGrupo[std::size_t(i)], i);
    }
}

void TZamListaDados::reindexarFaixa(int de, int ate)
{
    // Only the groups from de to ate changed places. An id whose first group stood among them
    // is looked for again there; an id whose first group stands before them keeps it.
    for (int i = de; i <= ate; ++i) {
        const int id = FGrupos[std::size_t(i)].GroupID;
        const int atual = FGrupoPorId.value(id, -1);
        if (atual >= de && atual <= ate)
            FGrupoPorId.remove(id);
    }
    // In forward order the first group in the range takes the id, unless one before the range
    // already holds it (atual < de). An entry after i, including one past the range, is replaced
    // because i comes first.
    for (int i = de; i <= ate; ++i) {
        const int id = FGrupos[std::size_t(i)].GroupID;
        const int atual = FGrupoPorId.value(id, -1);
        if (atual < 0 || atual > i)
            FGrupoPorId.insert(id, i);
        FGrupoPorChave.insert(FChavesGrupo[std::size_t(i)], i);
    }
}

void TZamListaDados::remontarMapa()
{
    FVisiveis.clear();
    FFilhos.clear();
    if (FPosVisivel.primeira() != FGrupoPorChave.primeira())
        FPosVisivel.recomecar(FGrupoPorChave.primeira());
    else
        FPosVisivel.clear();
    FPosFilho.assign(FItens.size(), -1);
    FLinhasSemGrupo = 0;
    if (!FGroupView)
        return;
    // Rows are dealt into the lists of their groups in row order, so every child list is
    // ascending. porNoGrupo's lower_bound depends on this.
    std::vector<TFilhos> porGrupo(FGrupos.size());
    for (int i = 0; i < count(); ++i) {
        const int g = indiceDoGrupo(FItens[std::size_t(i)].GroupID);
        // Rows whose id matches no group are only counted and are not shown.
        if (g < 0) {
            ++FLinhasSemGrupo;
            continue;
        }
        FPosFilho[std::size_t(i)] = int(porGrupo[std::size_t(g)].size());
        porGrupo[std::size_t(g)].push_back(i);
    }
    // Groups without rows are left out, and the others are taken in group order, so FVisiveis
    // stays ordered by group index.
    for (std::size_t g = 0; g < porGrupo.size(); ++g) {
        if (porGrupo[g].empty())
            continue;
        FPosVisivel.insert(FChavesGrupo[g], int(FVisiveis.size()));
        FVisiveis.push_back(FChavesGrupo[g]);
        FFilhos.push_back(std::move(porGrupo[g]));
    }
}

// Needed after any insert, erase or move in FVisiveis, because every later position shifts.
void TZamListaDados::renumerarVisiveis(int desde)
{
    for (int p = desde; p < int(FVisiveis.size()); ++p)
        FPosVisivel.insert(FVisiveis[std::size_t(p)], p);
}

// Halves over FVisiveis, which is ordered by group index, to find the place for group g. With
// shown group indexes 0, 2 and 5, a g of 3 gets position 2.
int TZamListaDados::posicaoNovoGrupoVisivel(int indiceGrupo) const
{
    const auto p =
        std::lower_bound(FVisiveis.begin(), FVisiveis.end(), indiceGrupo,
                         [this](quintptr chave, int g) { return FGrupoPorChave.value(chave) < g; });
    return int(p - FVisiveis.begin());
}

// Must run before the row's GroupID changes, because it finds the group through the current id.
void TZamListaDados::tirarDoGrupo(int linha)
{
    const int filho = FPosFilho[std::size_t(linha)];
    if (filho < 0) {
        --FLinhasSemGrupo;
        return;
    }
    const int g = indiceDoGrupo(FItens[std::size_t(linha)].GroupID);
    const int p = FPosVisivel.value(FChavesGrupo[std::size_t(g)]);
    TFilhos &filhos = FFilhos[std::size_t(p)];
    // The row is the group's last, so the whole group leaves the view. The notice uses parent -1
    // with the group's position.
    if (filhos.size() == 1) {
        FAvisos.antesDeRemoverLinhas(-1, p, p);
        FPosVisivel.remove(FVisiveis[std::size_t(p)]);
        FVisiveis.erase(FVisiveis.begin() + p);
        FFilhos.erase(FFilhos.begin() + p);
        renumerarVisiveis(p);
    } else {
        FAvisos.antesDeRemoverLinhas(p, filho, filho);
        filhos.erase(filhos.begin() + filho);
        // Children after the removed one move up by one, and their reverse positions follow.
        for (int k = filho; k < int(filhos.size()); ++k)
            FPosFilho[std::size_t(filhos[std::size_t(k)])] = k;
    }
    FPosFilho[std::size_t(linha)] = -1;
    FAvisos.depoisDeRemoverLinhas();
}

// Puts rows primeira..ultima, which carry the same group id, under their group: either one row
// anywhere, or rows appended after every other row of the group.
void TZamListaDados::porNoGrupo(int primeira, int ultima)
{
    const int quantas = ultima - primeira + 1;
    const int g = indiceDoGrupo(FItens[std::size_t(primeira)].GroupID);
    if (g < 0) {
        FLinhasSemGrupo += quantas;
        return;
    }
    const quintptr chave = FChavesGrupo[std::size_t(g)];
    const int p = FPosVisivel.value(chave, -1);
    if (p >= 0) {
        TFilhos &filhos = FFilhos[std::size_t(p)];
        // The child list is sorted by row, so the new rows go where their indexes fit.
        const int pos =
            int(std::lower_bound(filhos.begin(), filhos.end(), primeira) - filhos.begin());
        FAvisos.antesDeInserirLinhas(p, pos, pos + quantas - 1);
        // Grown by half at least, so that a group that gets its rows a few at a time is not
        // copied for each of them.
        if (filhos.size() + quantas > filhos.capacity())
            filhos.reserve(std::max(filhos.size() + quantas, filhos.capacity() * 3 / 2));
        filhos.insert(filhos.begin() + pos, quantas, 0);
        for (int k = 0; k < quantas; ++k)
            filhos[std::size_t(pos + k)] = primeira + k;
        // Every child from pos onward has shifted, so their reverse positions are rewritten.
        for (int k = pos; k < int(filhos.size()); ++k)
            FPosFilho[std::size_t(filhos[std::size_t(k)])] = k;
        FAvisos.depoisDeInserirLinhas();
        return;
    }
    // The group is not shown yet. It enters at its place in group order with all of these rows.
    const int nova = posicaoNovoGrupoVisivel(g);
    FAvisos.antesDeInserirLinhas(-1, nova, nova);
    TFilhos filhos;
    filhos.reserve(quantas);
    for (int k = 0; k < quantas; ++k) {
        filhos.push_back(primeira + k);
        FPosFilho[std::size_t(primeira + k)] = k;
    }
    FVisiveis.insert(FVisiveis.begin() + nova, chave);
    FFilhos.insert(FFilhos.begin() + nova, std::move(filhos));
    renumerarVisiveis(nova);
    FAvisos.depoisDeInserirLinhas();
}

TZamListGroup &TZamListaDados::grupoVisivel(int posicao)
{
    // Maps a shown position to its key, then the key to the group's current index. Keys stay fixed
    // while indexes change when groups move.
    return FGrupos[std::size_t(FGrupoPorChave.value(FVisiveis[std::size_t(posicao)]))];
}

const TZamListGroup &TZamListaDados::grupoVisivel(int posicao) const
{
    return FGrupos[std::size_t(FGrupoPorChave.value(FVisiveis[std::size_t(posicao)]))];
}

int TZamListaDados::linhaNoGrupo(int posicao, int filho) const
{
    if (posicao < 0 || posicao >= gruposVisiveis())
        return -1;
    const TFilhos &filhos = FFilhos[std::size_t(posicao)];
    // Out-of-range positions or children give -1 instead of failing.
    return filho >= 0 && filho < int(filhos.size()) ? filhos[std::size_t(filho)] : -1;
}

bool TZamListaDados::ondeMostra(int linha, int &posicao, int &filho) const
{
    // During a recomposition the maps are stale, so no place is reported.
    if (linha < 0 || linha >= count() || !FGroupView || FNivelReset > 0)
        return false;
    filho = FPosFilho[std::size_t(linha)];
    if (filho < 0)
        return false;
    const int g = indiceDoGrupo(FItens[std::size_t(linha)].GroupID);
    posicao = FPosVisivel.value(FChavesGrupo[std::size_t(g)], -1);
    return posicao >= 0;
}

// --- columns ---------------------------------------------------------------------------------

int TZamListaDados::addColumn(const TZamListColumn &c)
{
    const int n = columnCount();
    // During a recomposition there is no notice; the closing rebuild covers it.
    if (FNivelReset > 0) {
        FColunas.push_back(c);
        return n;
    }
    FAvisos.antesDeMudarColunas(n, n, true);
    FColunas.push_back(c);
    FAvisos.depoisDeMudarColunas(true);
    return n;
}

void TZamListaDados::clearColumns()
{
    if (FColunas.empty())
        return;
    if (FNivelReset > 0) {
        FColunas.clear();
        return;
    }
    FAvisos.antesDeMudarColunas(0, columnCount() - 1, false);
    FColunas.clear();
    FAvisos.depoisDeMudarColunas(false);
}

// --- rows ------------------------------------------------------------------------------------

void TZamListaDados::addItems(std::vector<TZamListItem> items)
{
    if (items.empty())
        return;
    const int primeira = count();
    const int ultima = primeira + int(items.size()) - 1;
    const auto anexar = [&] {
        for (const TZamListItem &it : items)
            FItens.emplace_back(it);
        FPosFilho.resize(FItens.size(), -1);
    };
    // While a recomposition is open, appending is enough, because the closing rebuild places the
    // rows.
    if (FNivelReset > 0) {
        anexar();
        return;
    }
    // In the flat view the new rows are a contiguous block at the end.
    if (!FGroupView) {
        FAvisos.antesDeInserirLinhas(-1, primeira, ultima);
        anexar();
        FAvisos.depoisDeInserirLinhas();
        return;
    }
    const int grupo = items.front().GroupID;
    const bool umGrupo = std::all_of(items.begin(), items.end(),
                                     [grupo](const TZamListItem &i) { return i.GroupID == grupo; });
    // Rows of one group are all appended after every existing row, which meets porNoGrupo's
    // condition for several rows.
    if (umGrupo) {
        anexar();
        porNoGrupo(primeira, ultima);
    } else if (gruposNovosNoFim(items)) {
        anexar();
        mostrarGruposNoFim(primeira, ultima);
    } else {
        // Mixed groups, in any other order, cost a full rebuild.
        abrirRecomposicao();
        anexar();
        fecharRecomposicao();
    }
}

// With the last shown group at index 2, items of groups 3, 3, 5 pass. Groups 3, 5, 3 fail on the
// second 3 because it is not above 5. A group index of 2 or lower fails, and so does an id with no
// group.
bool TZamListaDados::gruposNovosNoFim(const std::vector<TZamListItem> &items) const
{
    // Rows of groups not shown yet, a group after another in group order, each after every
    // group shown: they come into view as a run at the end of the shown groups.
    int ultimo = FVisiveis.empty() ? -1 : FGrupoPorChave.value(FVisiveis.back());
    int grupoAnterior = -1;
    for (const TZamListItem &it : items) {
        const int g = indiceDoGrupo(it.GroupID);
        if (g < 0)
            return false;
        if (g == grupoAnterior)
            continue;
        if (g <= ultimo)
            return false;
        ultimo = grupoAnterior = g;
    }
    return true;
}

void TZamListaDados::mostrarGruposNoFim(int primeira, int ultima)
{
    // New groups are counted first so that the notice announces the exact range before anything
    // changes: groups 3, 3, 5 make 2.
    int novos = 0;
    for (int i = primeira; i <= ultima; ++i) {
        if (i == primeira || FItens[std::size_t(i)].GroupID != FItens[std::size_t(i - 1)].GroupID)
            ++novos;
    }
    const int inicio = gruposVisiveis();
    FAvisos.antesDeInserirLinhas(-1, inicio, inicio + novos - 1);
    for (int i = primeira; i <= ultima; ++i) {
        if (i == primeira || FItens[std::size_t(i)].GroupID != FItens[std::size_t(i - 1)].GroupID) {
            const quintptr chave =
                FChavesGrupo[std::size_t(indiceDoGrupo(FItens[std::size_t(i)].GroupID))];
            FPosVisivel.insert(chave, int(FVisiveis.size()));
            FVisiveis.push_back(chave);
            FFilhos.emplace_back();
        }
        FPosFilho[std::size_t(i)] = int(FFilhos.back().size());
        FFilhos.back().push_back(i);
    }
    FAvisos.depoisDeInserirLinhas();
}

void TZamListaDados::setItem(int i, TZamListItem it)
{
    TZamLinhaGuardada &atual = FItens[std::size_t(i)];
    if (FNivelReset > 0) {
        atual = TZamLinhaGuardada(it);
    } else if (FGroupView && it.GroupID != atual.GroupID) {
        tirarDoGrupo(i);
        atual = TZamLinhaGuardada(it);
        porNoGrupo(i, i);
    } else {
        atual = TZamLinhaGuardada(it);
        FAvisos.linhaMudou(i);
    }
}

bool TZamListaDados::setChecked(int i, bool marcada)
{
    bool &atual = FItens[std::size_t(i)].Checked;
    // Returns false and sends no notice when the mark is already as asked.
    if (atual == marcada)
        return false;
    atual = marcada;
    if (FNivelReset == 0)
        FAvisos.linhaMudou(i);
    return true;
}

void TZamListaDados::clearItems()
{
    abrirRecomposicao();
    FItens.clear();
    fecharRecomposicao();
}

void TZamListaDados::setCapacity(int n)
{
    // Zero or negative counts are ignored.
    if (n > 0)
        FItens.reserve(std::size_t(n));
}

int TZamListaDados::findData(const void *data) const
{
    for (int i = 0; i < count(); ++i) {
        // Matched by pointer identity. A null argument finds the first row that has no Data.
        if (FItens[std::size_t(i)].data() == data)
            return i;
    }
    return -1;
}

int TZamListaDados::CheckedCount() const
{
    return int(std::count_if(FItens.begin(), FItens.end(),
                             [](const TZamLinhaGuardada &i) { return i.Checked; }));
}

int TZamListaDados::findCaption(const QString &prefix) const
{
    for (int i = 0; i < count(); ++i) {
        if (FItens[std::size_t(i)].texto(0).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

int TZamListaDados::FindSubItem(const QString &texto, int coluna) const
{
    // Both sides go through minusculasAZ before the prefix test, and the first row that matches
    // wins.
    const QString procurado = minusculasAZ(texto);
    for (int i = 0; i < count(); ++i) {
        if (minusculasAZ(FItens[std::size_t(i)].texto(coluna).toString()).startsWith(procurado))
            return i;
    }
    return -1;
}

void TZamListaDados::setCheckBoxes(bool on)
{
    if (on == FCheckBoxes)
        return;
    abrirRecomposicao();
    FCheckBoxes = on;
    fecharRecomposicao();
}

// --- groups ----------------------------------------------------------------------------------

int TZamListaDados::addGroup(const TZamListGroup &g)
{
    // A negative id becomes one more than the highest id present, or 0 when there are no groups:
    // ids 0 and 4 give 5. Duplicate ids are accepted, but only the first group with an id gets
    // FGrupoPorId.
    TZamListGroup novo = g;
    if (novo.GroupID < 0) {
        int maior = -1;
        for (const TZamListGroup &x : FGrupos)
            maior = std::max(maior, x.GroupID);
        novo.GroupID = maior + 1;
    }
    const int indice = int(FGrupos.size());
    const int id = novo.GroupID;
    const bool primeiroComId = !FGrupoPorId.contains(id);
    // Moved, not copied: its three texts change no reference count.
    FGrupos.push_back(std::move(novo));
    // Each group gets the next value of a counter that only grows here, so its key stays attached
    // to it when its index changes.
    FChavesGrupo.push_back(FProximaChave++);
    FGrupoPorChave.insert(FChavesGrupo.back(), indice);
    if (primeiroComId)
        FGrupoPorId.insert(id, indice);

    // Rows that already carry this id come out from hiding.
    if (FGroupView && primeiroComId && FLinhasSemGrupo > 0 && FNivelReset == 0) {
        const bool temLinhas = std::any_of(FItens.begin(), FItens.end(),
                                           [&](const auto &i) { return i.GroupID == id; });
        if (temLinhas) {
            abrirRecomposicao();
            fecharRecomposicao();
        }
    }
    return id;
}

TZamListGroup *TZamListaDados::groupById(int id)
{
    const int g = indiceDoGrupo(id);
    return g < 0 ? nullptr : &FGrupos[std::size_t(g)];
}

const TZamListGroup *TZamListaDados::groupById(int id) const
{
    const int g = indiceDoGrupo(id);
    return g < 0 ? nullptr : &FGrupos[std::size_t(g)];
}

void TZamListaDados::groupChanged(int id)
{
    // Sends a notice only for a group that is currently shown.
    if (!FGroupView || FNivelReset > 0)
        return;
    const int g = indiceDoGrupo(id);
    if (g < 0)
        return;
    const int p = FPosVisivel.value(FChavesGrupo[std::size_t(g)], -1);
    if (p >= 0)
        FAvisos.grupoMudou(p);
}

void TZamListaDados::moveGroup(int from, int to)
{
    const int n = int(FGrupos.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // The key is taken before the rotation because it travels with the group.
    const quintptr chave = FChavesGrupo[std::size_t(from)];
    const int de = std::min(from, to);
    const int ate = std::max(from, to);
    // Collects, for each id in the range, the key of the group that holds it. Sorting makes before
    // and after comparable regardless of order.
    const auto primeirosDaFaixa = [this, de, ate] {
        std::vector<quintptr> chaves;
        for (int i = de; i <= ate; ++i)
            chaves.push_back(
                FChavesGrupo[std::size_t(indiceDoGrupo(FGrupos[std::size_t(i)].GroupID))]);
        std::sort(chaves.begin(), chaves.end());
        return chaves;
    };
    const std::vector<quintptr> antes = primeirosDaFaixa();
    // Both vectors are rotated alike, so each group stays paired with its key.
    rodar(FGrupos, from, to);
    rodar(FChavesGrupo, from, to);
    reindexarFaixa(de, ate);
    // Of groups that share an id the first holds its rows: when the move changes which one
    // is first, the rows change groups and the layout is made again.
    if (primeirosDaFaixa() != antes) {
        if (FGroupView && FNivelReset == 0) {
            abrirRecomposicao();
            fecharRecomposicao();
        }
        return;
    }

    const int antiga = FPosVisivel.value(chave, -1);
    if (!FGroupView || FNivelReset > 0 || antiga < 0)
        return;
    // The group's place among the shown groups, counted without itself. The others keep
    // their group order, so it is found by halving over them.
    const auto outro = [this, antiga](int k) {
        return FVisiveis[std::size_t(k < antiga ? k : k + 1)];
    };
    // alto starts at the number of other groups, which means after all of them. meio stays below
    // alto, so outro never reads past the end. Example: shown groups 0, 2, 4 and group 0 moved to
    // 3 leave the others at indexes 1 and 4, so nova is 1.
    int baixo = 0;
    int alto = int(FVisiveis.size()) - 1;
    while (baixo < alto) {
        const int meio = (baixo + alto) / 2;
        if (FGrupoPorChave.value(outro(meio)) < to)
            baixo = meio + 1;
        else
            alto = meio;
    }
    const int nova = baixo;
    if (nova == antiga)
        return;
    // The notice goes out before FVisiveis and FFilhos are rotated, while the old positions still
    // hold.
    FAvisos.antesDeMoverGrupo(antiga, nova);
    rodar(FVisiveis, antiga, nova);
    rodar(FFilhos, antiga, nova);
    renumerarVisiveis(std::min(antiga, nova));
    FAvisos.depoisDeMoverGrupo();
}

void TZamListaDados::clearGroups()
{
    // Out of group view no group shows, so nothing changes on screen.
    const bool recompor = FGroupView && FNivelReset == 0;
    // During a recomposition, or out of group view, the groups are cleared without a notice.
    if (recompor)
        abrirRecomposicao();
    FGrupos.clear();
    FChavesGrupo.clear();
    reindexarGrupos();
    if (recompor)
        fecharRecomposicao();
}

void TZamListaDados::setGroupView(bool on)
{
    if (on == FGroupView)
        return;
    // Switching the view rebuilds the whole map through a recomposition.
    abrirRecomposicao();
    FGroupView = on;
    fecharRecomposicao();
}

TZamListGroup *TZamListaDados::FindGrupo(const QString &Header)
{
    for (TZamListGroup &g : FGrupos) {
        // Linear search; the first group with that header wins.
        if (g.Header == Header)
            return &g;
    }
    return nullptr;
}

// --- filter ----------------------------------------------------------------------------------

void TZamListaDados::dropFiltro()
{
    // Releases the cache's memory. The next Filtrar takes a new snapshot of FItens.
    FCacheFiltro.clear();
    FCacheFiltro.shrink_to_fit();
    FColunaDoFiltro = -1;
    FUltimoFiltro.clear();
    FPassaram.clear();
}

void TZamListaDados::prepararFiltro(int coluna)
{
    // The snapshot is taken on the first filter only. Later filters read the cache, not FItens.
    if (FCacheFiltro.empty()) {
        FCacheFiltro.reserve(FItens.size());
        for (const TZamLinhaGuardada &linha : FItens)
            FCacheFiltro.push_back({linha.semMarcas(), {}});
        // Set to -1 so that the column test below always fills the new cache.
        FColunaDoFiltro = -1;
    }
    if (coluna == FColunaDoFiltro)
        return;
    // The search text of every row is made once for the column, not at every keystroke.
    for (TFiltrada &f : FCacheFiltro)
        f.dobrado = minusculasAZ(f.linha.texto(coluna).toString());
    FColunaDoFiltro = coluna;
    // The previous pass list belongs to another column, so it cannot narrow the next text.
    FUltimoFiltro.clear();
    FPassaram.clear();
}

void TZamListaDados::Filtrar(const QString &Value)
{
    // Filters on the sorted column when it is above 0, otherwise on column 0.
    const int coluna = FColunaOrdenada.has_value() && *FColunaOrdenada > 0 ? *FColunaOrdenada : 0;
    prepararFiltro(coluna);

    abrirRecomposicao();
    // The guard closes the recomposition on every return, including the early one below and an
    // exception.
    const auto fechar = qScopeGuard([this] { fecharRecomposicao(); });
    FItens.clear();
    // A blank value brings back every cached row and forgets the previous text.
    if (aparar(Value).isEmpty()) {
        FItens.reserve(FCacheFiltro.size());
        for (const TFiltrada &f : FCacheFiltro)
            FItens.push_back(f.linha);
        FUltimoFiltro.clear();
        FPassaram.clear();
        return;
    }
    // A non-blank filter leaves group view and drops every group.
    FGroupView = false;
    FGrupos.clear();
    FChavesGrupo.clear();
    reindexarGrupos();
    // Not trimmed: blanks around the text take part in the match.
    const QString procurado = minusculasAZ(Value);
    // A text that extends the last one can only let through rows the last one did.
    const bool soAsQuePassaram = !FUltimoFiltro.isEmpty() && procurado.startsWith(FUltimoFiltro);
    std::vector<int> passaram;
    const auto provar = [&](int k) {
        // Candidates are tested in ascending order, so passaram stays in cache order.
        if (FCacheFiltro[std::size_t(k)].dobrado.contains(procurado))
            passaram.push_back(k);
    };
    if (soAsQuePassaram) {
        for (const int k : FPassaram)
            provar(k);
    } else {
        for (int k = 0; k < int(FCacheFiltro.size()); ++k)
            provar(k);
    }
    FItens.reserve(passaram.size());
    for (const int k : passaram)
        FItens.push_back(FCacheFiltro[std::size_t(k)].linha);
    FPassaram = std::move(passaram);
    FUltimoFiltro = procurado;
}

// --- sort and grouping -----------------------------------------------------------------------

void TZamListaDados::CopiarItem(const TZamListItem &Origem, TZamListItem &Destino)
{
    // Checked is not among the fields copied.
    Destino.Caption = Origem.Caption;
    Destino.Data = Origem.Data;
    Destino.ImageIndex = Origem.ImageIndex;
    Destino.Indent = Origem.Indent;
    Destino.OverlayIndex = Origem.OverlayIndex;
    Destino.StateIndex = Origem.StateIndex;
    Destino.SubItems = Origem.SubItems;
    Destino.GroupID = Origem.GroupID;
}

std::vector<TZamLinhaGuardada> TZamListaDados::linhasOrdenadas(int Column)
{
    // Sorting the column that is already ascending switches it to descending. Any other column, or
    // one that is descending, sorts ascending. Column 2 three times in a row gives ascending,
    // descending, ascending.
    const bool crescente = !(FOrdemCrescente && FColunaOrdenada == Column);
    FOrdemCrescente = crescente;
    FColunaOrdenada = Column;

    // Every key is built, once per row, before anything else: a cell without a key stops the
    // sort with the rows as they were.
    std::vector<TParOrdenacao> pares;
    pares.reserve(FItens.size());
    // ChaveOrdenacao may throw here, before FItens is touched.
    for (const TZamLinhaGuardada &linha : FItens)
        pares.push_back({ChaveOrdenacao(linha.texto(Column).toString()), linha});

    QCollator colacao;
    colacao.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable and case-insensitive under the default locale. Descending order is a
    // reversal afterwards, so equal keys come out in reverse of their earlier order.
    std::stable_sort(pares.begin(), pares.end(),
                     [&colacao](const TParOrdenacao &a, const TParOrdenacao &b) {
                         return colacao.compare(a.Chave, b.Chave) < 0;
                     });
    if (!crescente)
        std::reverse(pares.begin(), pares.end());
    std::vector<TZamLinhaGuardada> linhas;
    linhas.reserve(pares.size());
    for (TParOrdenacao &par : pares)
        linhas.push_back(std::move(par.Registro));
    return linhas;
}

void TZamListaDados::trocarLinhas(std::vector<TZamLinhaGuardada> linhas)
{
    abrirRecomposicao();
    FItens = std::move(linhas);
    fecharRecomposicao();
}

void TZamListaDados::Ordenar(int Column)
{
    // A negative column leaves the rows as they are.
    if (Column >= 0)
        trocarLinhas(linhasOrdenadas(Column));
}

void TZamListaDados::Agrupar(int Column, const TZamListViewCreateGroup &criarGrupo)
{
    if (Column < 0)
        return;
    FUltimaColunaAgrupada = Column;
    abrirRecomposicao();
    const auto fechar = qScopeGuard([this] { fecharRecomposicao(); });

    // What FindGrupo would answer, without walking the groups for every new text: the first
    // group for each header.
    QHash<QString, int> porCabecalho;
    int proximoId = 0;
    // Going backwards leaves each header on its lowest index, as FindGrupo would answer. proximoId
    // ends above every existing id.
    for (int g = int(FGrupos.size()) - 1; g >= 0; --g) {
        porCabecalho.insert(FGrupos[std::size_t(g)].Header, g);
        proximoId = std::max(proximoId, FGrupos[std::size_t(g)].GroupID + 1);
    }

    QString anterior;
    int id = -1;
    for (std::size_t i = 0; i < FItens.size(); ++i) {
        const QString texto = FItens[i].texto(Column).toString();
        // Consecutive rows with the same text reuse the last id without a lookup.
        if (i == 0 || texto != anterior) {
            anterior = texto;
            int g = porCabecalho.value(texto, -1);
            if (g < 0) {
                g = int(FGrupos.size());
                // The id is given explicitly, so addGroup's automatic numbering is not used.
                // Within the open recomposition, addGroup sends no notice.
                addGroup({proximoId++, texto, {}, {}, true, false});
                porCabecalho.insert(texto, g);
                // The callback gets a copy. Changes to the header are reflected in porCabecalho,
                // and a changed id rebuilds the indexes and raises proximoId above it.
                if (criarGrupo) {
                    TZamListGroup grupo = FGrupos[std::size_t(g)];
                    criarGrupo(grupo, Column);
                    TZamListGroup &criado = FGrupos[std::size_t(g)];
                    if (grupo.Header != criado.Header) {
                        porCabecalho.remove(texto);
                        if (!porCabecalho.contains(grupo.Header))
                            porCabecalho.insert(grupo.Header, g);
                    }
                    const bool idMudou = grupo.GroupID != criado.GroupID;
                    criado = grupo;
                    if (idMudou) {
                        reindexarGrupos();
                        proximoId = std::max(proximoId, grupo.GroupID + 1);
                    }
                }
            }
            id = FGrupos[std::size_t(g)].GroupID;
        }
        FItens[i].GroupID = id;
    }
    // The closing guard then rebuilds the map with group view on.
    FGroupView = true;
}
