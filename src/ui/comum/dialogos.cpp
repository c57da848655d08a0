/*
 * Backs every message box, question, text prompt, list choice and save-file dialog of the program
 * with Qt's own dialogs, and lets another IDialogos implementation take their place. dialogos()
 * hands out the one in force: emVigor when definirDialogos has set it, otherwise a TDialogosQt
 * made on first use and kept for the program's life. mostrarErro and relatarExcecaoAtual go
 * through dialogos() too, so dialogs a test puts in force also answer the error boxes.
 */
#include "ui/comum/dialogos.h"

#include "platform/erros.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// Nenhum, like any value no case names, leaves the switch and gets NoIcon.
QMessageBox::Icon iconeQt(TIconeDialogo icone)
{
    switch (icone) {
    case TIconeDialogo::Informacao:
        return QMessageBox::Information;
    case TIconeDialogo::Pergunta:
        return QMessageBox::Question;
    case TIconeDialogo::Aviso:
        return QMessageBox::Warning;
    case TIconeDialogo::Erro:
        return QMessageBox::Critical;
    case TIconeDialogo::Nenhum:
        break;
    }
    return QMessageBox::NoIcon;
}

// Standard buttons only, so that Qt's own translation gives their captions.
class TDialogosQt : public IDialogos
{
public:
    void mensagem(QWidget *pai, const QString &titulo, const QString &texto,
                  TIconeDialogo icone) override
    {
        QMessageBox caixa(iconeQt(icone), titulo, texto, QMessageBox::Ok, pai);
        caixa.exec();
    }

    bool perguntar(QWidget *pai, const QString &titulo, const QString &texto) override
    {
        QMessageBox caixa(QMessageBox::Question, titulo, texto, QMessageBox::Yes | QMessageBox::No,
                          pai);
        // Yes is the default button, so Enter answers Yes; any other way of closing the box
        // returns false.
        caixa.setDefaultButton(QMessageBox::Yes);
        return caixa.exec() == QMessageBox::Yes;
    }

    std::optional<QString> pedirTexto(QWidget *pai, const QString &titulo, const QString &prompt,
                                      const QString &inicial) override
    {
        QInputDialog dialogo(pai);
        dialogo.setInputMode(QInputDialog::TextInput);
        dialogo.setWindowTitle(titulo);
        dialogo.setLabelText(prompt);
        dialogo.setTextValue(inicial);
        // Cancel gives nothing, while OK on an empty line gives an empty text.
        if (dialogo.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialogo.textValue();
    }

    std::optional<int> escolherItem(QWidget *pai, const QString &titulo, const QString &prompt,
                                    const QStringList &itens, int atual) override
    {
        QInputDialog dialogo(pai);
        dialogo.setInputMode(QInputDialog::TextInput);
        dialogo.setWindowTitle(titulo);
        dialogo.setLabelText(prompt);
        // Giving combo items makes the dialog show a drop-down list in place of the line edit.
        dialogo.setComboBoxItems(itens);
        dialogo.setComboBoxEditable(false);
        // value() gives an empty text rather than failing when atual is out of range.
        dialogo.setTextValue(itens.value(atual));
        if (dialogo.exec() != QDialog::Accepted)
            return std::nullopt;
        // The choice is found again by its text, so with repeated entries the first one's position
        // comes back.
        const qsizetype escolhido = itens.indexOf(dialogo.textValue());
        if (escolhido < 0)
            return std::nullopt;
        return int(escolhido);
    }

    std::optional<QString> escolherArquivoParaGravar(QWidget *pai, const QString &titulo,
                                                     const QString &sugerido,
                                                     const QString &filtro) override
    {
        const QString arquivo = QFileDialog::getSaveFileName(pai, titulo, sugerido, filtro);
        // The save dialog returns an empty name on Cancel.
        if (arquivo.isEmpty())
            return std::nullopt;
        return arquivo;
    }
};

TDialogosQt &dialogosReais()
{
    // A function-local static, made on the first call only.
    static TDialogosQt reais;
    return reais;
}

IDialogos *emVigor = nullptr;

} // namespace

IDialogos &dialogos()
{
    return emVigor ? *emVigor : dialogosReais();
}

void definirDialogos(IDialogos *d)
{
    emVigor = d;
}

void mostrarErro(QWidget *pai, const QString &mensagem)
{
    QString texto = mensagem;
    // "Falha" (last code 0x61) becomes "Falha."; "Falha." and "Falha)" (0x29) stay as they are.
    if (!texto.isEmpty() && texto.back().unicode() > u'.')
        texto += u'.';
    dialogos().mensagem(pai, QApplication::applicationName(), texto, TIconeDialogo::Erro);
}

void relatarExcecaoAtual(QWidget *pai) noexcept
{
    try {
        const std::exception_ptr erro = std::current_exception();
        // The silent abort is dropped without a word by design.
        if (!ehAbortar(erro))
            mostrarErro(pai, mensagemDaExcecao(erro));
    } catch (...) {
        // The error box itself failed; there is nobody left to tell.
        qWarning("an error could not be reported");
    }
}
