/*
 * Builds the test services table from the program's built-in one. It reads that table line by
 * line, tracks the current [section], and replaces the value of each address key with url().
 * Comments, headers and non-address keys are left as read. All lines are then written as Latin-1
 * with CRLF endings to the data root's FisNFeServicos.ini. acrescentar adds a key under an
 * existing section and writes the whole file again.
 */
#include "tests/support/TabelaServicosTeste.h"

#include <stdexcept>

#include <QFile>

#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "tests/support/TempDataRoot.h"

namespace {

// Keys that hold no service address.
bool ehEndereco(const QString& secao, const QString& chave)
{
    if (secao.startsWith(QStringLiteral("WSDL_"), Qt::CaseInsensitive)
        || secao.startsWith(QStringLiteral("SOAP_"), Qt::CaseInsensitive))
        return false;
    for (const char* fixa : {"Usar", "WSDL", "SoapAction"})
        if (chave.compare(QLatin1StringView(fixa), Qt::CaseInsensitive) == 0)
            return false;
    // Any other key counts as an address and gets rewritten; a key starting with "URL-" keeps its
    // original value.
    return !chave.startsWith(QStringLiteral("URL-"), Qt::CaseInsensitive);
}

} // namespace

TabelaServicosTeste::TabelaServicosTeste(const TempDataRoot& raiz, quint16 porta)
    : FPorta(porta), FArquivo(raiz.file(QStringLiteral("FisNFeServicos.ini")))
{
    TConfiguracoesNFe conf;
    conf.WebServices().LerParamsDoRecurso();
    QString secao;
    for (QString linha : conf.WebServices().Params()) {
        const QString limpa = linha.trimmed();
        const qsizetype igual = limpa.indexOf(u'=');
        // The section name is the text between '[' and the first ']'.
        if (limpa.startsWith(u'['))
            secao = limpa.mid(1, limpa.indexOf(u']') - 1);
        else if (!limpa.startsWith(u';') && igual > 0 && ehEndereco(secao, limpa.left(igual)))
            linha = limpa.left(igual) + u'=' + url(secao, limpa.left(igual));
        // Lines that are not rewritten keep their original spacing, while rewritten lines are
        // stored trimmed.
        FLinhas.append(linha);
    }
    gravar();
}

void TabelaServicosTeste::gravar() const
{
    QByteArray bytes;
    for (const QString& linha : FLinhas)
        bytes += linha.toLatin1() + "\r\n";
    QFile f(FArquivo);
    // A failed open or a short write throws, so a half-written table is never used silently.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("tabela de serviços de teste não gravada: " + FArquivo.toStdString());
}

void TabelaServicosTeste::acrescentar(const QString& secao, const QString& chave)
{
    qsizetype i = 0;
    // The header match is trimmed and case-insensitive, so "nfe_svrs_h" finds "[NFe_SVRS_H]".
    while (i < FLinhas.size() && FLinhas[i].trimmed().compare(u'[' + secao + u']', Qt::CaseInsensitive) != 0)
        ++i;
    if (i == FLinhas.size())
        throw std::runtime_error("seção ausente da tabela de serviços: " + secao.toStdString());
    // The key goes right after the header and becomes the section's first key; adding the same key
    // twice leaves duplicate lines.
    FLinhas.insert(i + 1, chave + u'=' + url(secao, chave));
    gravar();
}

QString TabelaServicosTeste::caminho(const QString& secao, const QString& chave)
{
    return u'/' + secao + u'/' + chave;
}

QString TabelaServicosTeste::url(const QString& secao, const QString& chave) const
{
    const QString host = secao.contains(QStringLiteral("_SVRS_"), Qt::CaseInsensitive) ? QStringLiteral("localhost")
                                                                                         : QStringLiteral("127.0.0.1");
    return QStringLiteral("https://%1:%2").arg(host).arg(FPorta) + caminho(secao, chave);
}
