#pragma once

// The services table the service tests run against: the table built into the program with every
// service address rewritten to "https://<host>:<port>/<section>/<key>" (the shared SVRS
// authority's sections on "localhost", all others on "127.0.0.1", which TestPki::servidor()
// both serves), written as the override file of the data root (IniServicos,
// "<data root>/FisNFeServicos.ini"). Redirections, WSDL and SOAP sections, QR-code and
// consultation addresses stay as they are. An engine made while the TempDataRoot is the data
// root reads it, so FakeSefazServer receives each request on the path "/<section>/<key>":
//
//     TempDataRoot raiz;
//     FakeSefazServer servidor(pki);
//     TabelaServicosTeste tabela(raiz, servidor.port());
//     servidor.enqueue(tabela.caminho("NFe_SVRS_H", "NfeStatusServico_4.00").toUtf8(), resposta);

#include <QString>
#include <QStringList>

class TempDataRoot;

class TabelaServicosTeste
{
public:
    TabelaServicosTeste(const TempDataRoot& raiz, quint16 porta);

    // The file written.
    [[nodiscard]] const QString& arquivo() const { return FArquivo; }
    // "/<section>/<key>", the path a rewritten address asks for.
    [[nodiscard]] static QString caminho(const QString& secao, const QString& chave);
    // The rewritten address of a key.
    [[nodiscard]] QString url(const QString& secao, const QString& chave) const;
    // The table's lines as written.
    [[nodiscard]] const QStringList& linhas() const { return FLinhas; }

    // Adds the key (a service and version the built-in table lacks, "NfeStatusServico_3.10") to
    // the top of a section, with its rewritten address, and writes the file again. An engine that
    // loaded the table reloads it: WebServices().setParams({}), CarregarTabelaServicos(false).
    void acrescentar(const QString& secao, const QString& chave);

private:
    void gravar() const;

    quint16 FPorta;
    QString FArquivo;
    QStringList FLinhas;
};
