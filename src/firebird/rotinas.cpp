#include "firebird/rotinas.h"

#include "firebird/somenteLeitura.h"
#include "firebird/statusFirebird.h"
#include "platform/arquivoTexto.h"

#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <cstring>
#include <vector>

using namespace Firebird;

namespace {

// Names per IN list: far below the server's limit, and a text names few.
constexpr qsizetype nomesPorConsulta = 500;
// Objects looked at, at most: a chain of dependencies longer than this is refused.
constexpr int objetosNoMaximo = 2000;

QString literal(const QString &nome)
{
    return u'\'' + QString(nome).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString listaSql(const QStringList &nomes)
{
    QStringList literais;
    for (const QString &nome : nomes)
        literais << literal(nome);
    return literais.join(u',');
}

// Every row of a query on the system tables, each column as text; a text BLOB whole, as
// bytes untouched by any character set (only the words of the language matter here).
std::vector<QStringList> linhas(IAttachment *anexo, ITransaction *transacao, const QString &sql)
{
    TStatusFirebird estado;
    TStatusFirebird *status = &estado;
    const QByteArray texto = codificarTexto(sql, TCodificacaoTexto::Ansi);
    IStatement *comando = nullptr;
    IMessageMetadata *descrito = nullptr;
    IMetadataBuilder *construtor = nullptr;
    IMessageMetadata *metadados = nullptr;
    IResultSet *cursor = nullptr;
    const auto liberar = qScopeGuard([&]() {
        CheckStatusWrapper silencioso(mestreFirebird()->getStatus());
        if (cursor) {
            cursor->close(&silencioso);
            if (silencioso.getState() & IStatus::STATE_ERRORS)
                cursor->release();
        }
        for (IReferenceCounted *objeto :
             std::initializer_list<IReferenceCounted *>{metadados, construtor, descrito}) {
            if (objeto)
                objeto->release();
        }
        if (comando) {
            silencioso.init();
            comando->free(&silencioso);
            if (silencioso.getState() & IStatus::STATE_ERRORS)
                comando->release();
        }
        silencioso.dispose();
    });
    comando = anexo->prepare(status, transacao, unsigned(texto.size()), texto.constData(),
                             SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    descrito = comando->getOutputMetadata(status);
    const unsigned colunas = descrito->getCount(status);
    construtor = descrito->getBuilder(status);
    for (unsigned i = 0; i < colunas; ++i) {
        if (descrito->getType(status, i) == SQL_BLOB)
            continue;
        construtor->setType(status, i, SQL_VARYING);
        construtor->setLength(status, i, std::max(64u, descrito->getLength(status, i)));
    }
    metadados = construtor->getMetadata(status);
    QByteArray linha(int(metadados->getMessageLength(status)), '\0');
    cursor = comando->openCursor(status, transacao, nullptr, nullptr, metadados, 0);
    QStringDecoder ansi("windows-1252");
    std::vector<QStringList> resultado;
    while (cursor->fetchNext(status, linha.data()) == IStatus::RESULT_OK) {
        QStringList valores;
        for (unsigned i = 0; i < colunas; ++i) {
            qint16 nulo;
            std::memcpy(&nulo, linha.constData() + metadados->getNullOffset(status, i),
                        sizeof nulo);
            const char *dados = linha.constData() + metadados->getOffset(status, i);
            if (nulo) {
                valores << QString();
            } else if (metadados->getType(status, i) == SQL_BLOB) {
                ISC_QUAD id;
                std::memcpy(&id, dados, sizeof id);
                // The source's own bytes: no transliteration that could fail on a character
                // of a comment.
                static const unsigned char bpb[] = {
                    isc_bpb_version1, isc_bpb_target_type, 1, 1, isc_bpb_target_interp, 1, 0};
                IBlob *blob = anexo->openBlob(status, transacao, &id, sizeof bpb, bpb);
                QByteArray conteudo;
                char pedaco[16384];
                for (;;) {
                    unsigned lidos = 0;
                    const int r = blob->getSegment(status, sizeof pedaco, pedaco, &lidos);
                    if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
                        break;
                    conteudo.append(pedaco, qsizetype(lidos));
                }
                blob->close(status);
                valores << ansi(conteudo);
            } else {
                quint16 comprimento;
                std::memcpy(&comprimento, dados, sizeof comprimento);
                valores << QString(ansi(QByteArrayView(dados + sizeof comprimento, comprimento)))
                               .trimmed();
            }
        }
        resultado.push_back(valores);
    }
    return resultado;
}

struct TObjeto
{
    QString tipo;
    QString nome;
    // The object of the text (or the one before it) that uses this one; empty for the text.
    QString usadoPor;
};

QString nomeDoTipo(const QString &tipo)
{
    if (tipo == u"P")
        return QStringLiteral("o procedimento");
    if (tipo == u"F")
        return QStringLiteral("a função");
    if (tipo == u"K")
        return QStringLiteral("o pacote");
    return QStringLiteral("a view");
}

// The procedures, functions, views and packages among the names, with their sources and,
// for routines that have none, what runs them.
std::vector<QStringList> objetosComFonte(IAttachment *anexo, ITransaction *transacao,
                                         const QStringList &nomes)
{
    std::vector<QStringList> todos;
    for (qsizetype i = 0; i < nomes.size(); i += nomesPorConsulta) {
        const QString lista = listaSql(nomes.mid(i, nomesPorConsulta));
        const QString sql =
            QStringLiteral(
                "select 'P', rdb$procedure_name, rdb$procedure_source, rdb$engine_name "
                "from rdb$procedures where rdb$package_name is null and rdb$procedure_name in (%1) "
                "union all select 'F', rdb$function_name, rdb$function_source, "
                "coalesce(rdb$engine_name, iif(rdb$module_name is null, null, 'UDF')) "
                "from rdb$functions where rdb$package_name is null and rdb$function_name in (%1) "
                "union all select 'V', rdb$relation_name, rdb$view_source, null "
                "from rdb$relations where rdb$view_blr is not null and rdb$relation_name in (%1) "
                "union all select 'K', rdb$package_name, rdb$package_body_source, null "
                "from rdb$packages where rdb$package_name in (%1)")
                .arg(lista);
        for (QStringList &linha : linhas(anexo, transacao, sql))
            todos.push_back(std::move(linha));
    }
    return todos;
}

// What the objects use, as the server recorded it: (name, the one that uses it).
std::vector<std::pair<QString, QString>> dependencias(IAttachment *anexo, ITransaction *transacao,
                                                      const QStringList &nomes)
{
    std::vector<std::pair<QString, QString>> todas;
    for (qsizetype i = 0; i < nomes.size(); i += nomesPorConsulta) {
        const QString sql =
            QStringLiteral("select distinct rdb$depended_on_name, rdb$dependent_name "
                           "from rdb$dependencies where rdb$dependent_name in (%1) "
                           "and rdb$depended_on_type in (0, 1, 5, 15, 18, 19)")
                .arg(listaSql(nomes.mid(i, nomesPorConsulta)));
        for (const QStringList &linha : linhas(anexo, transacao, sql))
            todas.emplace_back(linha.value(0), linha.value(1));
    }
    return todas;
}

QString cadeia(const QHash<QString, TObjeto> &vistos, const QString &nome)
{
    QStringList passos;
    for (QString atual = nome; !atual.isEmpty() && passos.size() < 50;
         atual = vistos.value(atual).usadoPor) {
        const TObjeto objeto = vistos.value(atual);
        passos.prepend(nomeDoTipo(objeto.tipo) + u' ' + objeto.nome);
    }
    return passos.join(QStringLiteral(", que usa "));
}

// The words that stand before a parenthesis in a query without naming a stored function:
// the reserved words among the language's own functions (a stored function cannot take
// their names, while it can take the name of one that is not reserved, and would then be
// called in its place) and the keywords that open a list or a subquery. A word missing here
// only costs a look at the catalogue.
const QSet<QString> &palavrasAntesDeParenteses()
{
    static const QSet<QString> palavras = [] {
        const QStringList lista =
            QStringLiteral("ALL AND ANY AS AVG BETWEEN BIT_LENGTH BY CASE CAST CHARACTER_LENGTH "
                           "CHAR_LENGTH COUNT DISTINCT ELSE EXISTS EXTRACT FROM GEN_ID HAVING IN "
                           "IS JOIN LEFT LIKE LOWER MAX MIN NOT OCTET_LENGTH ON OR OVER POSITION "
                           "RIGHT ROWS SELECT SINGULAR SOME SUBSTRING SUM THEN TRIM UNION UPPER "
                           "VALUES WHEN WHERE WITH")
                .split(u' ');
        return QSet<QString>(lista.begin(), lista.end());
    }();
    return palavras;
}

} // namespace

bool podeUsarRotina(const QString &planoDetalhado, const QString &sql)
{
    if (planoDetalhado.contains(QStringLiteral("Procedure \"")))
        return true;
    static const QRegularExpression cadeia(QStringLiteral(" as \"[^\"]* [^\"]*\""));
    if (cadeia.match(planoDetalhado).hasMatch())
        return true;
    // A quoted name before a parenthesis: a call of a function named in quotes.
    static const QRegularExpression chamadaCitada(QStringLiteral("\"\\s*\\("));
    if (chamadaCitada.match(sql).hasMatch())
        return true;
    for (const QString &nome : nomesChamadosDoTexto(sql)) {
        if (!palavrasAntesDeParenteses().contains(nome))
            return true;
    }
    return false;
}

QString rotinaQueAltera(IAttachment *anexo, ITransaction *transacao, const QString &sql)
{
    QHash<QString, TObjeto> vistos;
    QHash<QString, QString> candidatos; // name → the object that uses it ("" for the text)
    for (const QString &nome : nomesDoTexto(sql))
        candidatos.insert(nome, QString());
    while (!candidatos.isEmpty()) {
        if (vistos.size() > objetosNoMaximo)
            return QStringLiteral("A consulta usa mais de %1 rotinas e views; o texto não foi "
                                  "executado nesta base.")
                .arg(objetosNoMaximo);
        QStringList achados;
        for (const QStringList &objeto : objetosComFonte(anexo, transacao, candidatos.keys())) {
            const QString nome = objeto.value(1);
            if (vistos.contains(nome))
                continue;
            vistos.insert(nome, {objeto.value(0), nome, candidatos.value(nome)});
            achados << nome;
            const QString fonte = objeto.value(2);
            const QString motor = objeto.value(3);
            QString motivo;
            if (motor == u"UDF")
                continue;
            if (fonte.isNull() || !motor.isEmpty())
                motivo = QStringLiteral("seu código-fonte não está na base, e o que faz não pode "
                                        "ser conferido");
            else if (const QString comando = motivoDeEscrita(fonte); !comando.isEmpty())
                motivo = QStringLiteral("pode alterar dados (%1)").arg(comando);
            if (!motivo.isEmpty())
                return QStringLiteral("A consulta usa %1: %2. O texto não foi executado nesta "
                                      "base.")
                    .arg(cadeia(vistos, nome), motivo);
        }
        candidatos.clear();
        if (achados.isEmpty())
            break;
        for (const auto &[usado, usuario] : dependencias(anexo, transacao, achados)) {
            if (!vistos.contains(usado) && !candidatos.contains(usado))
                candidatos.insert(usado, usuario);
        }
    }
    return QString();
}
