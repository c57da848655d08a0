/*
 * Records each dialog the code under test asks for in chamadas and answers it from queues the test
 * filled beforehand. A message is only recorded; a question, text, file or drop-down dialog also
 * takes the front of its own queue. When that queue is empty the current test fails through
 * QTest::qFail and the caller gets No or Cancel. TInstaladorDialogos puts the given dialogs in
 * force for its lifetime and brings back the previous ones when it is destroyed.
 */
#include "support/dialogosRoteirizados.h"

#include <QTest>

namespace {

// QTest::qFail records the failure and then returns, so each caller must still hand back a No or
// Cancel answer itself.
void falhar(const char *tipo, const QString &titulo, const QString &texto)
{
    const QString motivo = QStringLiteral("unexpected %1 \"%2\": \"%3\"").arg(tipo, titulo, texto);
    QTest::qFail(qPrintable(motivo), __FILE__, __LINE__);
}

// The next queued text answer, nothing for Cancel; a call with none queued fails the test.
std::optional<QString> proximaResposta(std::deque<std::optional<QString>> &fila, const char *tipo,
                                       const QString &titulo, const QString &texto)
{
    if (fila.empty()) {
        falhar(tipo, titulo, texto);
        return std::nullopt;
    }
    // The front is looked at before it is popped so that a queued Cancel (std::nullopt) stays
    // distinct from a queued empty text: nullopt gives nullopt, while an empty QString comes back
    // as an empty answer.
    const bool cancelar = !fila.front();
    const QString resposta = fila.front().value_or(QString());
    fila.pop_front();
    if (cancelar)
        return std::nullopt;
    return resposta;
}

} // namespace

void TDialogosRoteirizados::mensagem(QWidget *pai, const QString &titulo, const QString &texto,
                                     TIconeDialogo icone)
{
    // A message takes no answer, so no queue is touched.
    chamadas.push_back({TTipoDialogo::Mensagem, pai, titulo, texto, icone, {}, {}, {}});
}

bool TDialogosRoteirizados::perguntar(QWidget *pai, const QString &titulo, const QString &texto)
{
    // The call is recorded before the queue is checked, so chamadas also shows a question that had
    // no answer ready.
    chamadas.push_back(
        {TTipoDialogo::Pergunta, pai, titulo, texto, TIconeDialogo::Pergunta, {}, {}, {}});
    if (FPerguntas.empty()) {
        falhar("question", titulo, texto);
        return false;
    }
    const bool resposta = FPerguntas.front();
    FPerguntas.pop_front();
    return resposta;
}

std::optional<QString> TDialogosRoteirizados::pedirTexto(QWidget *pai, const QString &titulo,
                                                         const QString &prompt,
                                                         const QString &inicial)
{
    chamadas.push_back(
        {TTipoDialogo::Texto, pai, titulo, {}, TIconeDialogo::Nenhum, prompt, inicial, {}});
    return proximaResposta(FTextos, "input dialog", titulo, prompt);
}

std::optional<QString> TDialogosRoteirizados::escolherArquivoParaGravar(QWidget *pai,
                                                                        const QString &titulo,
                                                                        const QString &sugerido,
                                                                        const QString &filtro)
{
    // The filter goes in prompt and the suggested name in inicial, and the failure text names the
    // filter.
    chamadas.push_back(
        {TTipoDialogo::Arquivo, pai, titulo, {}, TIconeDialogo::Nenhum, filtro, sugerido, {}});
    return proximaResposta(FArquivos, "file dialog", titulo, filtro);
}

std::optional<int> TDialogosRoteirizados::escolherItem(QWidget *pai, const QString &titulo,
                                                       const QString &prompt,
                                                       const QStringList &itens, int atual)
{
    // itens.value(atual) gives an empty text when atual is outside the list, so an atual of -1
    // records an empty inicial instead of failing.
    chamadas.push_back({TTipoDialogo::Item,
                        pai,
                        titulo,
                        {},
                        TIconeDialogo::Nenhum,
                        prompt,
                        itens.value(atual),
                        itens});
    if (FItens.empty()) {
        falhar("drop-down dialog", titulo, prompt);
        return std::nullopt;
    }
    // A queued Cancel (nullopt) passes straight through; only a picked position is checked, so
    // with three choices only 0 to 2 pass without a failure.
    const std::optional<int> resposta = FItens.front();
    FItens.pop_front();
    // A position the dialog could not give is the test's own mistake.
    if (resposta && (*resposta < 0 || *resposta >= itens.size()))
        falhar("answer out of the choices of", titulo, prompt);
    return resposta;
}

// FAnteriores is initialised before the body runs, so it holds the dialogs that were in force
// before definirDialogos replaces them.
TInstaladorDialogos::TInstaladorDialogos(IDialogos &d)
    : FAnteriores(&dialogos())
{
    definirDialogos(&d);
}

// Installers nested in scopes are destroyed in reverse order, so each one restores exactly what it
// found.
TInstaladorDialogos::~TInstaladorDialogos()
{
    definirDialogos(FAnteriores);
}
