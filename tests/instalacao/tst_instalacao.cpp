#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct TSaidaProcesso
{
    bool terminou = false;
    int codigo = -1;
    QString saida;
    // The standard error apart, when asked for; otherwise it is in saida.
    QString erros;

    bool ok() const { return terminou && codigo == 0; }
    // For a failure message: what the program said, or why it did not run.
    QByteArray relato(const QString &programa) const
    {
        if (!terminou && saida.isEmpty() && erros.isEmpty())
            return (programa + " não executou (está instalado? scripts/setup instala)").toUtf8();
        return (programa + " terminou com " + QString::number(codigo) + ":\n" + saida + erros)
            .toUtf8();
    }
};

TSaidaProcesso
executar(const QString &programa, const QStringList &argumentos,
         const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment(),
         bool errosAParte = false, const QString &pasta = QString())
{
    QProcess processo;
    processo.setProcessEnvironment(ambiente);
    processo.setProcessChannelMode(errosAParte ? QProcess::SeparateChannels
                                               : QProcess::MergedChannels);
    if (!pasta.isEmpty())
        processo.setWorkingDirectory(pasta);
    processo.start(programa, argumentos);
    TSaidaProcesso resultado;
    resultado.terminou = processo.waitForFinished(300000);
    resultado.codigo = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    resultado.saida = QString::fromUtf8(processo.readAllStandardOutput());
    if (errosAParte)
        resultado.erros = QString::fromUtf8(processo.readAllStandardError());
    return resultado;
}

// The lines of a tool's report that start with one of the prefixes ("E: ", "W: ").
QStringList linhasCom(const QString &saida, const QStringList &prefixos)
{
    QStringList linhas;
    for (const QString &linha : saida.split(u'\n')) {
        for (const QString &prefixo : prefixos) {
            if (linha.startsWith(prefixo))
                linhas << linha;
        }
    }
    return linhas;
}

// The options a program's --help lists ("-p", "--pasta", "--confiar-rotinas"...), in the
// parser's layout: two blanks, then the option's names separated by ", ", then its value.
QStringList opcoesDaAjuda(const QString &ajuda)
{
    static const QRegularExpression linhaDeOpcao(QStringLiteral("^  (-[^ ,]+(?:, -[^ ,]+)*)"));
    QStringList opcoes;
    for (const QString &linha : ajuda.split(u'\n')) {
        const QRegularExpressionMatch achado = linhaDeOpcao.match(linha);
        if (achado.hasMatch())
            opcoes << achado.captured(1).remove(u',').split(u' ', Qt::SkipEmptyParts);
    }
    return opcoes;
}

// A manual page as man shows it, by section: a heading starts at the first column, its text
// is indented below it. Typographic hyphens and minus signs are read as "-".
QMap<QString, QString> secoesDoManual(QString texto)
{
    texto.replace(QChar(0x2010), u'-').replace(QChar(0x2011), u'-').replace(QChar(0x2212), u'-');
    QMap<QString, QString> secoes;
    QString atual;
    for (const QString &linha : texto.split(u'\n')) {
        if (!linha.isEmpty() && !linha.at(0).isSpace())
            atual = linha.trimmed();
        else if (!atual.isEmpty())
            secoes[atual] += linha + u'\n';
    }
    return secoes;
}

// A section of the README ("## Installing"), up to the next one.
QString secaoDoReadme(const QString &titulo)
{
    QFile readme(QStringLiteral(ZAM_PASTA_FONTE "/README.md"));
    if (!readme.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString texto = QString::fromUtf8(readme.readAll());
    const qsizetype inicio = texto.indexOf(QStringLiteral("\n## ") + titulo + u'\n');
    if (inicio < 0)
        return {};
    const qsizetype fim = texto.indexOf(QStringLiteral("\n## "), inicio + 1);
    return texto.mid(inicio, fim < 0 ? -1 : fim - inicio);
}

QStringList ordenados(QStringList lista)
{
    lista.sort();
    return lista;
}

// The keys of the [Desktop Entry] group.
QMap<QString, QString> chavesDesktop(const QString &arquivo)
{
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QMap<QString, QString> chaves;
    bool noGrupo = false;
    while (!file.atEnd()) {
        const QString linha = QString::fromUtf8(file.readLine()).trimmed();
        if (linha.startsWith(u'['))
            noGrupo = linha == u"[Desktop Entry]";
        else if (noGrupo && linha.contains(u'=') && !linha.startsWith(u'#'))
            chaves.insert(linha.section(u'=', 0, 0), linha.section(u'=', 1));
    }
    return chaves;
}

} // namespace

class TstInstalacao : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDestino;
    // cpack's folder: the package and cpack's own staging install.
    QTemporaryDir FPacotes;
    QString FPacote;
    // lintian's report on the package, informational tags included; one run serves every
    // check of it.
    TSaidaProcesso FLintian;

    QString instalado(const QString &caminho) const { return FDestino.path() + "/usr/" + caminho; }

    // Every file and folder under the install's usr/bin, hidden ones included.
    QStringList arquivosDosProgramas() const
    {
        QStringList nomes;
        QDirIterator iterador(instalado("bin"),
                              QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                              QDirIterator::Subdirectories);
        while (iterador.hasNext())
            nomes << iterador.next();
        nomes.sort();
        return nomes;
    }

    // The environment of an installed copy run by a user whose home is casa/casa, with
    // variavel (XDG_CONFIG_HOME or ZAMDADOS_PASTA) naming a folder under casa, or neither
    // when it is empty; without a display. Returns the folder the files are expected in.
    static QString ambienteDoUsuario(const QString &casa, const QString &variavel,
                                     QProcessEnvironment &ambiente)
    {
        ambiente = QProcessEnvironment::systemEnvironment();
        for (const char *nome : {"XDG_CONFIG_HOME", "ZAMDADOS_PASTA", "DISPLAY", "WAYLAND_DISPLAY"})
            ambiente.remove(nome);
        ambiente.insert("HOME", casa + "/casa");
        ambiente.insert("QT_QPA_PLATFORM", "offscreen");
        if (variavel == u"XDG_CONFIG_HOME") {
            ambiente.insert(variavel, casa + "/xdg");
            return casa + "/xdg/ZamDados";
        }
        if (variavel == u"ZAMDADOS_PASTA") {
            ambiente.insert(variavel, casa + "/zam");
            return casa + "/zam";
        }
        return casa + "/casa/.config/ZamDados";
    }

    TSaidaProcesso ajudaDe(const QString &programa) const
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove("DISPLAY");
        ambiente.remove("WAYLAND_DISPLAY");
        ambiente.remove("QT_QPA_PLATFORM");
        ambiente.insert("LC_ALL", "pt_BR.UTF-8");
        return executar(instalado(programa), {"--help"}, ambiente);
    }

    // man as lintian runs it: UTF-8, 80 columns.
    TSaidaProcesso man(const QStringList &argumentos) const
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("LC_ALL", "C.UTF-8");
        ambiente.insert("MANWIDTH", "80");
        ambiente.insert("MANROFFSEQ", "");
        ambiente.remove("MANPAGER");
        ambiente.remove("PAGER");
        return executar(ZAM_MAN, argumentos, ambiente, true);
    }

    // The completion of the last of the words, as bash offers it after loading the script
    // on demand, from the installed share/bash-completion/completions, through
    // bash-completion's own loader; run in the folder given.
    TSaidaProcesso completar(const QStringList &palavras, const QString &pasta) const
    {
        static const QString roteiro = QStringLiteral(R"(
source "$ZAM_BASH_COMPLETION" || { echo "bash-completion não carregou"; exit 10; }
__load_completion zamdados-sql || { echo "o completamento não foi achado"; exit 11; }
regra=$(complete -p zamdados-sql) || exit 12
funcao=${regra##*-F }
funcao=${funcao%% *}
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
"$funcao" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
)");
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("ZAM_BASH_COMPLETION", ZAM_BASH_COMPLETION);
        ambiente.insert("XDG_DATA_DIRS", FDestino.path() + "/usr/share");
        ambiente.insert("XDG_DATA_HOME", pasta + "/nenhuma");
        ambiente.remove("BASH_COMPLETION_USER_DIR");
        return executar(ZAM_BASH, QStringList({"-c", roteiro, "completar"}) + palavras, ambiente,
                        true, pasta);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDestino.isValid());
        QVERIFY(FPacotes.isValid());
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("DESTDIR", FDestino.path());
        const TSaidaProcesso instalacao =
            executar(ZAM_CMAKE, {"--install", ZAM_PASTA_BUILD, "--prefix", "/usr"}, ambiente);
        QVERIFY2(instalacao.terminou && instalacao.codigo == 0, qPrintable(instalacao.saida));

        const TSaidaProcesso cpack =
            executar(ZAM_CPACK, {"-G", "DEB", "-B", FPacotes.path(), "--config",
                                 ZAM_PASTA_BUILD "/CPackConfig.cmake"});
        QVERIFY2(cpack.ok(), cpack.relato("cpack"));
        const QStringList pacotes = QDir(FPacotes.path()).entryList({"*.deb"}, QDir::Files);
        QCOMPARE(pacotes.size(), 1);
        FPacote = FPacotes.filePath(pacotes.first());
        FLintian = executar(ZAM_LINTIAN, {"--display-info", "--tag-display-limit", "0", FPacote});
    }

    void arquivos_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<bool>("executavel");
        QTest::newRow("window program") << "bin/zamdados" << true;
        QTest::newRow("command line") << "bin/zamdados-sql" << true;
        QTest::newRow("menu entry") << "share/applications/zamdados.desktop" << false;
        QTest::newRow("icon") << "share/icons/hicolor/scalable/apps/zamdados.svg" << false;
        QTest::newRow("Qt's Portuguese texts")
            << "share/zamdados/translations/qtbase_pt_BR.qm" << false;
        QTest::newRow("AppStream metadata")
            << "share/metainfo/invalid.zamdados.zamdados.metainfo.xml" << false;
        QTest::newRow("manual page of the window program")
            << "share/man/man1/zamdados.1.gz" << false;
        QTest::newRow("manual page of the command line")
            << "share/man/man1/zamdados-sql.1.gz" << false;
        QTest::newRow("bash completion")
            << "share/bash-completion/completions/zamdados-sql" << false;
        QTest::newRow("changelog") << "share/doc/zamdados/changelog.gz" << false;
        QTest::newRow("copyright") << "share/doc/zamdados/copyright" << false;
        QTest::newRow("example check")
            << "share/doc/zamdados/exemplos/verificacoes/categorias-iguais.verificacao" << false;
        QTest::newRow("example service")
            << "share/doc/zamdados/exemplos/zamdados-verificacoes.service" << false;
        QTest::newRow("example timer")
            << "share/doc/zamdados/exemplos/zamdados-verificacoes.timer" << false;
    }
    void arquivos()
    {
        QFETCH(QString, caminho);
        QFETCH(bool, executavel);
        const QFileInfo info(instalado(caminho));
        QVERIFY2(info.isFile(), qPrintable(info.filePath()));
        QVERIFY(info.size() > 0);
        QCOMPARE(info.isExecutable(), executavel);
    }

    // Compressed as Debian compresses: gzip at its best (XFL 2), and no file name nor time
    // in the header (gzip -n), so that the same sources give the same package.
    void comprimidos_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::newRow("zamdados.1") << "share/man/man1/zamdados.1.gz";
        QTest::newRow("zamdados-sql.1") << "share/man/man1/zamdados-sql.1.gz";
        QTest::newRow("changelog") << "share/doc/zamdados/changelog.gz";
    }
    void comprimidos()
    {
        QFETCH(QString, caminho);
        QFile arquivo(instalado(caminho));
        QVERIFY2(arquivo.open(QIODevice::ReadOnly), qPrintable(arquivo.fileName()));
        const QByteArray cabecalho = arquivo.read(10);
        QCOMPARE(cabecalho.size(), 10);
        QCOMPARE(cabecalho.left(3), QByteArray("\x1f\x8b\x08"));
        QCOMPARE(int(cabecalho.at(3)), 0);                  // no name, no comment
        QCOMPARE(cabecalho.mid(4, 4), QByteArray(4, '\0')); // no time
        QCOMPARE(int(cabecalho.at(8)), 2);                  // the best compression
    }

    // Nothing but what belongs to the program: no test program, no stand-in.
    void nadaMais()
    {
        QStringList binarios = QDir(instalado("bin")).entryList(QDir::Files);
        binarios.sort();
        QCOMPARE(binarios, QStringList({"zamdados", "zamdados-sql"}));
    }

    void entradaValida()
    {
        const TSaidaProcesso validacao =
            executar(ZAM_DESKTOP_FILE_VALIDATE, {instalado("share/applications/zamdados.desktop")});
        QVERIFY2(validacao.terminou && validacao.codigo == 0, qPrintable(validacao.saida));
        // Not even a hint.
        QCOMPARE(validacao.saida, QString());
    }

    void entradaDesktop()
    {
        const QMap<QString, QString> chaves =
            chavesDesktop(instalado("share/applications/zamdados.desktop"));
        QCOMPARE(chaves.value("Type"), QStringLiteral("Application"));
        QCOMPARE(chaves.value("Name"), QStringLiteral("ZamDados"));
        QCOMPARE(chaves.value("Comment"),
                 QStringLiteral("Encontra, abre e consulta as bases de dados Zam dos clientes"));
        // The program and the icon by the names they are installed under.
        QCOMPARE(chaves.value("Exec"), QStringLiteral("zamdados"));
        QCOMPARE(chaves.value("Icon"), QStringLiteral("zamdados"));
        const QStringList categorias = chaves.value("Categories").split(u';', Qt::SkipEmptyParts);
        QVERIFY2(categorias.contains("Office") || categorias.contains("Utility"),
                 qPrintable(categorias.join(u';')));
    }

    void icone()
    {
        QFile file(instalado("share/icons/hicolor/scalable/apps/zamdados.svg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader svg(&file);
        QVERIFY(svg.readNextStartElement());
        QCOMPARE(svg.name(), QStringLiteral("svg"));
        QCOMPARE(svg.namespaceUri(), QStringLiteral("http://www.w3.org/2000/svg"));
        QCOMPARE(svg.attributes().value("viewBox"), QStringLiteral("0 0 64 64"));
        while (!svg.atEnd())
            svg.readNext();
        QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
    }

    // The copy the window loads first: Qt's own, which gives the standard buttons their
    // Portuguese texts.
    void traducao()
    {
        const QString pasta = instalado("share/zamdados/translations");
        QFile copia(pasta + "/qtbase_pt_BR.qm");
        QFile doQt(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_pt_BR.qm");
        QVERIFY(copia.open(QIODevice::ReadOnly));
        QVERIFY(doQt.open(QIODevice::ReadOnly));
        QVERIFY(copia.readAll() == doQt.readAll());
        QTranslator tradutor;
        QVERIFY(tradutor.load("qtbase_pt_BR", pasta));
        QCOMPARE(tradutor.translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sim"));
    }

    // The package as lintian sees it: no error and no warning.
    void lintianLimpo()
    {
        QVERIFY2(FLintian.terminou, FLintian.relato("lintian"));
        const QStringList problemas = linhasCom(FLintian.saida, {"E: ", "W: "});
        QVERIFY2(problemas.isEmpty(), qPrintable(FLintian.saida));
        QVERIFY2(FLintian.codigo == 0, FLintian.relato("lintian"));
    }

    // An informational tag may stay only when the README's install section says why.
    void lintianInformacoesExplicadas()
    {
        QVERIFY2(FLintian.ok(), FLintian.relato("lintian"));
        const QString secao = secaoDoReadme("Installing");
        QVERIFY(!secao.isEmpty());
        static const QRegularExpression etiqueta(QStringLiteral("^I: [^:]+: ([a-z0-9-]+)"));
        for (const QString &linha : linhasCom(FLintian.saida, {"I: "})) {
            const QString nome = etiqueta.match(linha).captured(1);
            QVERIFY2(!nome.isEmpty(), qPrintable(linha));
            QVERIFY2(secao.contains(nome),
                     qPrintable("the README does not say why lintian reports " + linha));
        }
    }

    // The README's install section lists every file of the package, and only those.
    void pacoteComoNoReadme()
    {
        const TSaidaProcesso conteudo = executar(ZAM_DPKG_DEB, {"--contents", FPacote},
                                                 QProcessEnvironment::systemEnvironment(), true);
        QVERIFY2(conteudo.ok(), conteudo.relato("dpkg-deb"));
        QStringList noPacote;
        for (const QString &linha : conteudo.saida.split(u'\n', Qt::SkipEmptyParts)) {
            // "-rw-r--r-- root/root 1234 2026-12-13 08:00 ./usr/bin/zamdados"
            if (linha.startsWith(u'-'))
                noPacote << linha.section(u' ', -1).mid(1);
        }
        static const QRegularExpression caminho(QStringLiteral("^ +(/usr/\\S+)$"),
                                                QRegularExpression::MultilineOption);
        QStringList noReadme;
        QRegularExpressionMatchIterator achados = caminho.globalMatch(secaoDoReadme("Installing"));
        while (achados.hasNext())
            noReadme << achados.next().captured(1);
        QVERIFY(!noPacote.isEmpty());
        QCOMPARE(ordenados(noReadme), ordenados(noPacote));
    }

    // The latest entry of the changelog names the package's version.
    void changelog()
    {
        QProcess gunzip;
        gunzip.start("gzip", {"-dc", instalado("share/doc/zamdados/changelog.gz")});
        QVERIFY(gunzip.waitForFinished(30000));
        const QString texto = QString::fromUtf8(gunzip.readAllStandardOutput());
        QVERIFY2(texto.startsWith(QStringLiteral("zamdados (" ZAM_VERSAO ") ")), qPrintable(texto));
        QVERIFY2(
            QFileInfo(FPacote).fileName().startsWith(QStringLiteral("zamdados_" ZAM_VERSAO "_")),
            qPrintable(FPacote));
    }

    // The copyright file in the machine-readable format, with the project's license whole.
    void copyright()
    {
        QFile arquivo(instalado("share/doc/zamdados/copyright"));
        QVERIFY(arquivo.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString texto = QString::fromUtf8(arquivo.readAll());
        QVERIFY(texto.startsWith(QStringLiteral(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
        QVERIFY(texto.contains(QStringLiteral("\nFiles: *\n")));
        QVERIFY(texto.contains(QStringLiteral("\nLicense: Expat\n")));
        QFile licenca(QStringLiteral(ZAM_PASTA_FONTE "/LICENSE"));
        QVERIFY(licenca.open(QIODevice::ReadOnly | QIODevice::Text));
        // Every line of LICENSE's terms, indented, in the Expat paragraph.
        const QString termos = QString::fromUtf8(licenca.readAll());
        const qsizetype inicio = termos.indexOf(QStringLiteral("Permission is hereby granted"));
        QVERIFY(inicio > 0);
        for (const QString &linha : termos.mid(inicio).split(u'\n', Qt::SkipEmptyParts))
            QVERIFY2(texto.contains(QStringLiteral("\n ") + linha + u'\n'), qPrintable(linha));
    }

    // Both pages render without a warning from man or groff, as lintian renders them, and
    // have the sections a manual page is read for.
    void manual_data()
    {
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QStringList>("status");
        QTest::addColumn<QStringList>("ambiente");
        QTest::newRow("zamdados") << "share/man/man1/zamdados.1.gz"
                                  << "bin/zamdados" << QStringList({"0", "2", "130", "143"})
                                  << QStringList({"ZAMDADOS_PASTA", "ZAMDADOS_SMB"});
        QTest::newRow("zamdados-sql")
            << "share/man/man1/zamdados-sql.1.gz"
            << "bin/zamdados-sql" << QStringList({"0", "1", "2", "3", "130", "143"})
            << QStringList({"ZAMDADOS_PASTA", "ZAMDADOS_SMB"});
    }
    void manual()
    {
        QFETCH(QString, pagina);
        QFETCH(QString, programa);
        QFETCH(QStringList, status);
        QFETCH(QStringList, ambiente);
        const QString arquivo = instalado(pagina);
        const TSaidaProcesso avisos =
            man({"--warnings=w", "-E", "UTF-8", "-l", "-Tutf8", "-Z", arquivo});
        QVERIFY2(avisos.ok(), avisos.relato("man"));
        QVERIFY2(avisos.erros.isEmpty(), qPrintable(avisos.erros));

        const TSaidaProcesso pagina80 = man({"-E", "UTF-8", "-l", arquivo});
        QVERIFY2(pagina80.ok(), pagina80.relato("man"));
        QVERIFY2(pagina80.erros.isEmpty(), qPrintable(pagina80.erros));
        const QMap<QString, QString> secoes = secoesDoManual(pagina80.saida);
        const QString nome = QFileInfo(programa).fileName();
        for (const char *secao : {"NOME", "SINOPSE", "DESCRIÇÃO", "OPÇÕES", "STATUS DE SAÍDA",
                                  "AMBIENTE", "ARQUIVOS", "EXEMPLOS"})
            QVERIFY2(secoes.contains(QString::fromUtf8(secao)), qPrintable(pagina80.saida));
        QVERIFY2(secoes.value("NOME").trimmed().startsWith(nome + " - "),
                 qPrintable(secoes.value("NOME")));

        // Every option the program's --help lists.
        const TSaidaProcesso ajuda = ajudaDe(programa);
        QVERIFY2(ajuda.ok(), ajuda.relato(programa));
        const QStringList opcoes = opcoesDaAjuda(ajuda.saida);
        QVERIFY2(opcoes.contains("--help"), qPrintable(ajuda.saida));
        for (const QString &opcao : opcoes) {
            const QRegularExpression citada(QStringLiteral("(^|[^-a-z])") +
                                            QRegularExpression::escape(opcao) + "($|[^-a-z])");
            QVERIFY2(secoes.value("OPÇÕES").contains(citada),
                     qPrintable(opcao + " is not in OPÇÕES of " + nome + "(1)"));
        }
        // Every exit status, each a paragraph of its own.
        for (const QString &codigo : status) {
            const QRegularExpression paragrafo("^ {7}" + codigo + " ",
                                               QRegularExpression::MultilineOption);
            QVERIFY2(secoes.value("STATUS DE SAÍDA").contains(paragrafo),
                     qPrintable(codigo + u'\n' + secoes.value("STATUS DE SAÍDA")));
        }
        for (const QString &variavel : ambiente)
            QVERIFY2(secoes.value("AMBIENTE").contains(variavel), qPrintable(variavel));
        QVERIFY(secoes.value("ARQUIVOS").contains("ZamDados.Hosts.txt"));
        // At least two examples: two command lines that run the program.
        const QRegularExpression exemplo("^ +(\\S+=\\S+ )?(echo .*\\| )?" + nome + "( |$)",
                                         QRegularExpression::MultilineOption);
        QVERIFY2(secoes.value("EXEMPLOS").count(exemplo) >= 2,
                 qPrintable(secoes.value("EXEMPLOS")));
    }

    // zamdados-sql(1) describes the grouping by difference and its reference database.
    void manualAgrupamentos()
    {
        const TSaidaProcesso pagina =
            man({"-E", "UTF-8", "-l", instalado("share/man/man1/zamdados-sql.1.gz")});
        QVERIFY2(pagina.ok(), pagina.relato("man"));
        const QString opcoes = secoesDoManual(pagina.saida).value("OPÇÕES");
        for (const char *texto : {"-g, --agrupar", "base", "resultado", "diferenca",
                                  "--referencia NOME", "-f, --formato", "tabela", "csv", "jsonl"})
            QVERIFY2(opcoes.contains(QString::fromUtf8(texto)), texto);
    }

    // The example units that run the checks every morning pass systemd-analyze, run by the
    // installed program; and the example checks are ones the program reads.
    void exemplosDeVerificacao()
    {
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString exemplos = instalado("share/doc/zamdados/exemplos/");
        QStringList unidades;
        for (const QString nome :
             {"zamdados-verificacoes.service", "zamdados-verificacoes.timer"}) {
            QFile origem(exemplos + nome);
            QVERIFY(origem.open(QIODevice::ReadOnly));
            QByteArray texto = origem.readAll();
            QVERIFY(texto.contains("/usr/bin/zamdados-sql") || nome.endsWith(".timer"));
            texto.replace("/usr/bin/zamdados-sql", instalado("bin/zamdados-sql").toUtf8());
            QFile copia(pasta.filePath(nome));
            QVERIFY(copia.open(QIODevice::WriteOnly));
            QCOMPARE(copia.write(texto), texto.size());
            unidades << copia.fileName();
        }
        const TSaidaProcesso verificacao =
            executar(ZAM_SYSTEMD_ANALYZE, QStringList{"verify", "--man=no"} + unidades);
        QVERIFY2(verificacao.ok(), verificacao.relato("systemd-analyze"));
        QVERIFY2(verificacao.saida.isEmpty(), qPrintable(verificacao.saida));

        // A check of the examples that the program refuses would be a status 2 before any
        // database is read; a folder with no catalogue comes next, and says so.
        const TSaidaProcesso verificar =
            executar(instalado("bin/zamdados-sql"),
                     {"--pasta", pasta.path(), "--verificar", exemplos + "verificacoes"});
        QVERIFY(verificar.terminou);
        QCOMPARE(verificar.codigo, 2);
        QVERIFY2(verificar.saida.contains(u"catálogo"), qPrintable(verificar.saida));
    }

    // The AppStream metadata passes appstreamcli without an error or a warning (with no
    // network: the validator would otherwise fetch the URLs it names), and says of the
    // program what its menu entry says.
    void metainfo()
    {
        const QString arquivo = instalado("share/metainfo/invalid.zamdados.zamdados.metainfo.xml");
        const TSaidaProcesso validacao =
            executar(ZAM_APPSTREAMCLI, {"validate", "--no-net", "--no-color", arquivo});
        QVERIFY2(validacao.ok(), validacao.relato("appstreamcli"));
        QVERIFY2(linhasCom(validacao.saida, {"E: ", "W: "}).isEmpty(), qPrintable(validacao.saida));

        QFile file(arquivo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QMap<QString, QString> valores;
        QStringList categorias;
        QStringList binarios;
        // The leaves of the component, by name (and type: "launchable/desktop-id"); the
        // elements that hold others are walked into.
        static const QStringList grupos{"component",   "categories", "provides",
                                        "description", "keywords",   "releases",
                                        "p",           "ul",         "li"};
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString nome = xml.name().toString();
            const QString tipo = xml.attributes().value("type").toString();
            if (grupos.contains(nome))
                continue;
            const QString texto = xml.readElementText(QXmlStreamReader::SkipChildElements);
            if (nome == u"category")
                categorias << texto;
            else if (nome == u"binary")
                binarios << texto;
            else
                valores.insert(tipo.isEmpty() ? nome : nome + u'/' + tipo, texto.trimmed());
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(valores.value("id") + ".metainfo.xml", QFileInfo(arquivo).fileName());
        const QMap<QString, QString> desktop =
            chavesDesktop(instalado("share/applications/zamdados.desktop"));
        QCOMPARE(valores.value("launchable/desktop-id"), QStringLiteral("zamdados.desktop"));
        QCOMPARE(valores.value("name"), desktop.value("Name"));
        QCOMPARE(valores.value("summary"), desktop.value("Comment"));
        QCOMPARE(valores.value("icon/stock"), desktop.value("Icon"));
        QCOMPARE(ordenados(categorias),
                 ordenados(desktop.value("Categories").split(u';', Qt::SkipEmptyParts)));
        QCOMPARE(valores.value("project_license"), QStringLiteral("MIT"));
        for (const QString &binario : binarios)
            QVERIFY2(QFileInfo(instalado("bin/" + binario)).isExecutable(), qPrintable(binario));
        QCOMPARE(ordenados(binarios), QStringList({"zamdados", "zamdados-sql"}));
    }

    // bash completes zamdados-sql's options and their values; the completion is found by
    // bash-completion's loader where the package puts it.
    void completamento_data()
    {
        QTest::addColumn<QStringList>("palavras");
        QTest::addColumn<QStringList>("esperado");
        const QStringList formatos{"csv", "jsonl", "tabela"};
        const QStringList agrupamentos{"base", "diferenca", "resultado"};
        QTest::newRow("-f") << QStringList({"zamdados-sql", "-f", ""}) << formatos;
        QTest::newRow("--formato") << QStringList({"zamdados-sql", "--formato", ""}) << formatos;
        QTest::newRow("--formato=, split at =")
            << QStringList({"zamdados-sql", "--formato", "=", ""}) << formatos;
        QTest::newRow("--formato=j, split at =")
            << QStringList({"zamdados-sql", "--formato", "=", "j"}) << QStringList({"jsonl"});
        QTest::newRow("--formato=c in one word")
            << QStringList({"zamdados-sql", "--formato=c"}) << QStringList({"csv"});
        QTest::newRow("-f t after other options")
            << QStringList({"zamdados-sql", "-p", "dados", "-f", "t"}) << QStringList({"tabela"});
        QTest::newRow("-g") << QStringList({"zamdados-sql", "-g", ""}) << agrupamentos;
        QTest::newRow("--agrupar d")
            << QStringList({"zamdados-sql", "--agrupar", "d"}) << QStringList({"diferenca"});
        QTest::newRow("--ag") << QStringList({"zamdados-sql", "--ag"})
                              << QStringList({"--agrupar"});
        QTest::newRow("--r") << QStringList({"zamdados-sql", "--r"})
                             << QStringList({"--referencia", "--repetir"});
        QTest::newRow("--c") << QStringList({"zamdados-sql", "--c"})
                             << QStringList({"--comparar", "--confiar-rotinas"});
        QTest::newRow("--comparar: anterior and earlier outputs")
            << QStringList({"zamdados-sql", "--comparar", ""})
            << QStringList({"anterior", "anterior.jsonl", "dados"});
        QTest::newRow("--verificar: checks and folders")
            << QStringList({"zamdados-sql", "--verificar", ""})
            << QStringList({"dados", "versao.verificacao"});
        // The fixture's folder holds anterior.jsonl, anterior.csv, consulta.sql,
        // versao.verificacao and the folder dados/.
        QTest::newRow("-p: folders")
            << QStringList({"zamdados-sql", "-p", ""}) << QStringList({"dados"});
        QTest::newRow("-a: files") << QStringList({"zamdados-sql", "-a", ""})
                                   << QStringList({"anterior.csv", "anterior.jsonl", "consulta.sql",
                                                   "dados", "versao.verificacao"});
        QTest::newRow("--arquivo c")
            << QStringList({"zamdados-sql", "--arquivo", "c"}) << QStringList({"consulta.sql"});
        QTest::newRow("-o: files") << QStringList({"zamdados-sql", "-o", "an"})
                                   << QStringList({"anterior.csv", "anterior.jsonl"});
        QTest::newRow("-r: earlier outputs")
            << QStringList({"zamdados-sql", "-r", ""})
            << QStringList({"anterior.csv", "anterior.jsonl", "dados"});
        QTest::newRow("-j: a number") << QStringList({"zamdados-sql", "-j", ""}) << QStringList();
        QTest::newRow("--referencia: a name")
            << QStringList({"zamdados-sql", "--referencia", ""}) << QStringList();
        QTest::newRow("the SQL text") << QStringList({"zamdados-sql", "sel"}) << QStringList();
    }
    void completamento()
    {
        QFETCH(QStringList, palavras);
        QFETCH(QStringList, esperado);
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        QVERIFY(QDir(pasta.path()).mkdir("dados"));
        for (const char *nome :
             {"anterior.jsonl", "anterior.csv", "consulta.sql", "versao.verificacao"}) {
            QFile arquivo(pasta.filePath(nome));
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
        }
        const TSaidaProcesso completado = completar(palavras, pasta.path());
        QVERIFY2(completado.ok(), completado.relato("bash"));
        QVERIFY2(completado.erros.isEmpty(), qPrintable(completado.erros));
        QCOMPARE(ordenados(completado.saida.split(u'\n', Qt::SkipEmptyParts)), esperado);
    }

    // "-" is completed to every option the program's --help lists.
    void completamentoDeTodasAsOpcoes()
    {
        const TSaidaProcesso ajuda = ajudaDe("bin/zamdados-sql");
        QVERIFY2(ajuda.ok(), ajuda.relato("zamdados-sql"));
        const QStringList opcoes = opcoesDaAjuda(ajuda.saida);
        QVERIFY2(opcoes.contains("--formato"), qPrintable(ajuda.saida));
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const TSaidaProcesso completado = completar({"zamdados-sql", "-"}, pasta.path());
        QVERIFY2(completado.ok(), completado.relato("bash"));
        const QStringList oferecidas = completado.saida.split(u'\n', Qt::SkipEmptyParts);
        for (const QString &opcao : opcoes)
            QVERIFY2(oferecidas.contains(opcao), qPrintable(opcao + " is not completed"));
    }

    // An installed copy keeps ZamDados.Hosts.txt and zamcon.ini in ZAMDADOS_PASTA, else in
    // the user's ~/.config/ZamDados (after XDG_CONFIG_HOME): never beside itself, though its
    // folder may be written here (the tests run as root, and the DESTDIR is theirs). Each
    // program finds a list in the short form there and rewrites it in the full form.
    void arquivosDoUsuario_data()
    {
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("variavel");
        for (const char *programa : {"bin/zamdados-sql", "bin/zamdados"}) {
            for (const char *variavel : {"", "XDG_CONFIG_HOME", "ZAMDADOS_PASTA"}) {
                QTest::addRow("%s, %s", programa, *variavel ? variavel : "HOME only")
                    << programa << variavel;
            }
        }
    }
    void arquivosDoUsuario()
    {
        QFETCH(QString, programa);
        QFETCH(QString, variavel);
        QVERIFY(QFileInfo(instalado("bin")).isWritable());
        const QStringList antes = arquivosDosProgramas();
        QTemporaryDir casa;
        QVERIFY(casa.isValid());
        QProcessEnvironment ambiente;
        const QString pasta = ambienteDoUsuario(casa.path(), variavel, ambiente);
        const QString dados = casa.filePath("dados");
        QVERIFY(QDir().mkpath(dados + "/ZAM_DADOS"));
        QVERIFY(QDir().mkpath(pasta));
        const QString lista = pasta + "/ZamDados.Hosts.txt";
        const auto lerLista = [&lista]() {
            QFile arquivo(lista);
            return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
        };
        {
            QFile arquivo(lista);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            QVERIFY(arquivo.write(dados.toUtf8() + "\r\n") > 0);
        }

        if (programa.endsWith(u"-sql")) {
            // A run in every database of the empty data folder: none.
            const TSaidaProcesso execucao =
                executar(instalado(programa), {"select 1 from rdb$database"}, ambiente);
            QVERIFY2(execucao.ok(), execucao.relato(programa));
        } else {
            // The window stays open: it is ended as a session ends it, once it has started.
            QProcess janela;
            janela.setProcessEnvironment(ambiente);
            janela.setProcessChannelMode(QProcess::MergedChannels);
            janela.start(instalado(programa), QStringList());
            QVERIFY2(janela.waitForStarted(), qPrintable(janela.errorString()));
            QTRY_VERIFY_WITH_TIMEOUT(lerLista().contains('='), 20000);
            janela.terminate();
            QVERIFY(janela.waitForFinished(10000));
            QCOMPARE(janela.exitCode(), 128 + 15);
        }
        QCOMPARE(lerLista(), dados.toUtf8() + "=c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\\r\n");
        QCOMPARE(arquivosDosProgramas(), antes);
    }

    // With no list yet, zamdados-sql says where it looks for one; the user's folder is made
    // there for it.
    void semListaDizOnde_data()
    {
        QTest::addColumn<QString>("variavel");
        QTest::newRow("HOME only") << "";
        QTest::newRow("XDG_CONFIG_HOME") << "XDG_CONFIG_HOME";
        QTest::newRow("ZAMDADOS_PASTA") << "ZAMDADOS_PASTA";
    }
    void semListaDizOnde()
    {
        QFETCH(QString, variavel);
        const QStringList antes = arquivosDosProgramas();
        QTemporaryDir casa;
        QVERIFY(casa.isValid());
        QProcessEnvironment ambiente;
        const QString pasta = ambienteDoUsuario(casa.path(), variavel, ambiente);
        const TSaidaProcesso execucao =
            executar(instalado("bin/zamdados-sql"), {"select 1 from rdb$database"}, ambiente);
        QVERIFY2(execucao.terminou && execucao.codigo == 2, execucao.relato("zamdados-sql"));
        QVERIFY2(
            execucao.saida.contains("Nenhuma pasta de dados em " + pasta + "/ZamDados.Hosts.txt"),
            qPrintable(execucao.saida));
        QCOMPARE(QFileInfo(pasta).isDir(), variavel != u"ZAMDADOS_PASTA");
        QCOMPARE(arquivosDosProgramas(), antes);
    }

    // The installed programs run, and tell where their files are.
    void ajuda_data()
    {
        QTest::addColumn<QString>("programa");
        QTest::newRow("window program, no display") << "bin/zamdados";
        QTest::newRow("command line") << "bin/zamdados-sql";
    }
    void ajuda()
    {
        QFETCH(QString, programa);
        const TSaidaProcesso ajuda = ajudaDe(programa);
        QVERIFY2(ajuda.terminou && ajuda.codigo == 0, qPrintable(ajuda.saida));
        QVERIFY2(ajuda.saida.contains("ZAMDADOS_PASTA"), qPrintable(ajuda.saida));
        QVERIFY2(ajuda.saida.contains("ficam na pasta dada pela variável de ambiente "
                                      "ZAMDADOS_PASTA ou, sem ela, em ~/.config/ZamDados"),
                 qPrintable(ajuda.saida));
    }
};

QTEST_GUILESS_MAIN(TstInstalacao)
#include "tst_instalacao.moc"
