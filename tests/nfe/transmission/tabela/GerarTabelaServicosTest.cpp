// The checked-in services table is what the generator makes of the facts beside it (a change
// of either alone fails here), and facts the table cannot hold are refused, naming their line.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace {

// Source folder holding the facts files and the checked-in table generated from them.
const QString PASTA_FATOS = QStringLiteral(ZAVO_SOURCE_DIR "/nfe/transmission/tabela");
// The three facts files the generator reads. Each refusal case copies all of them, so its one
// changed line is the only difference.
const QStringList ARQUIVOS = {u"sefaz-webservices.csv"_qs, u"sefaz-autorizadores.csv"_qs, u"nfce-url-consulta.csv"_qs};

// A file that cannot be read gives "<ausente>" rather than empty bytes, so the failure output
// shows which side was missing.
QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

struct Execucao
{
    // Stays -1 until it is set from the finished process.
    int codigo = -1;
    QString saida;
    QString erros;
};

// Runs the generator with the facts folder and the output path, waiting up to 60 seconds. A
// timeout is recorded as a failure, but the exit code and both streams are still returned.
Execucao gerar(const QString& pasta, const QString& tabela)
{
    QProcess gerador;
    gerador.start(QStringLiteral(ZAVO_GERADOR_SERVICOS), {pasta, tabela});
    EXPECT_TRUE(gerador.waitForFinished(60000));
    return {gerador.exitCode(), QString::fromUtf8(gerador.readAllStandardOutput()),
            QString::fromUtf8(gerador.readAllStandardError())};
}

TEST(GerarTabelaServicos, ReproduzATabelaDoRepositorio)
{
    // The table is written into a temporary folder, so the checked-in copy is only read, never
    // replaced.
    QTemporaryDir saida;
    const QString tabela = saida.filePath(u"FisNFeServicos.ini"_qs);
    const Execucao e = gerar(PASTA_FATOS, tabela);
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    // Byte-for-byte comparison, so any difference in content or line endings between the generated
    // and the checked-in table fails.
    EXPECT_EQ(conteudo(tabela), conteudo(PASTA_FATOS + u"/FisNFeServicos.ini"_qs));
    // Keys no fact gives are reported, and the row no layout uses.
    EXPECT_TRUE(e.saida.contains(u"[NFe_AM_P] NfeConsultaCadastro"_qs)) << e.saida.toStdString();
    EXPECT_TRUE(e.saida.contains(u"[NFCe_SVRS_H] AdministrarCSCNFCe"_qs)) << e.saida.toStdString();
    EXPECT_TRUE(e.saida.contains(u"EPECStatusServico deixado de fora"_qs)) << e.saida.toStdString();
}

struct FatoRuim
{
    const char* nome;
    const char* arquivo;
    int linha;          // the line replaced; 0 appends one
    const char* texto;  // the new line
    const char* mensagem;
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const FatoRuim& f)
{
    return os << f.nome;
}

class FatosRuins : public ::testing::TestWithParam<FatoRuim>
{
};

TEST_P(FatosRuins, RecusadosPelaLinha)
{
    const FatoRuim& f = GetParam();
    QTemporaryDir pasta;
    for (const QString& nome : ARQUIVOS)
        ASSERT_TRUE(QFile::copy(PASTA_FATOS + u'/' + nome, pasta.filePath(nome)));
    const QString alterado = pasta.filePath(QString::fromLatin1(f.arquivo));
    // The file ends with a line break, so splitting on '\n' leaves one empty item at the end, and
    // each kept item still ends in '\r'.
    QList<QByteArray> linhas = conteudo(alterado).split('\n');
    linhas.removeLast(); // after the last line end
    if (f.linha == 0)
        linhas.append(QByteArray(f.texto) + '\r');
    else
        linhas[f.linha - 1] = QByteArray(f.texto) + '\r';
    QFile escrita(alterado);
    ASSERT_TRUE(escrita.open(QIODevice::WriteOnly));
    // Rejoined with '\n' plus one final line break, with the added '\r', so the rewritten file
    // keeps CRLF endings throughout.
    escrita.write(linhas.join('\n') + '\n');
    escrita.close();

    const QString tabela = pasta.filePath(u"FisNFeServicos.ini"_qs);
    const Execucao e = gerar(pasta.path(), tabela);
    // A refused fact must exit with 1, name its file and line at the start of stderr, and leave no
    // table at all.
    EXPECT_EQ(e.codigo, 1);
    EXPECT_TRUE(e.erros.startsWith(QString::fromUtf8(f.mensagem))) << e.erros.toStdString();
    EXPECT_FALSE(QFile::exists(tabela));
}

INSTANTIATE_TEST_SUITE_P(
    Fatos, FatosRuins,
    ::testing::Values(
        FatoRuim {"ServicoDesconhecido", "sefaz-webservices.csv", 0,
                  "55,SP,1,NfeConsultaGTIN,consGTIN,1.00,https://nfe.fazenda.sp.gov.br/ws/consgtin.asmx",
                  "sefaz-webservices.csv:371: serviço \"NfeConsultaGTIN\" desconhecido"},
        FatoRuim {"AutorizadorDesconhecido", "sefaz-webservices.csv", 0,
                  "55,SVXX,1,NfeStatusServico,NFeStatusServico4,4.00,https://svxx.gov.br/status",
                  "sefaz-webservices.csv:371: autorizador \"SVXX\" desconhecido"},
        FatoRuim {"EstadoQueContradizARedirecao", "sefaz-autorizadores.csv", 40, "55,MA,SVRS",
                  "sefaz-autorizadores.csv:40: autorizador SVRS contradiz a tabela: a UF MA do modelo 55 é atendida por SVAN"},
        FatoRuim {"EnderecoDeEstadoSemEnderecosProprios", "sefaz-webservices.csv", 0,
                  "55,CE,1,NfeStatusServico,NFeStatusServico4,4.00,https://nfe.sefaz.ce.gov.br/status",
                  "sefaz-webservices.csv:371: autorizador CE contradiz a tabela"},
        FatoRuim {"LinhaRepetida", "sefaz-webservices.csv", 0,
                  "55,AM,2,NfeStatusServico,NFeStatusServico4,4.00,https://homnfe.sefaz.am.gov.br/services2/services/NfeStatusServico4",
                  "sefaz-webservices.csv:371: linha repetida: igual à linha 2"},
        FatoRuim {"ServicoSemHttps", "sefaz-webservices.csv", 2,
                  "55,AM,2,NfeStatusServico,NFeStatusServico4,4.00,http://homnfe.sefaz.am.gov.br/services2/services/NfeStatusServico4",
                  "sefaz-webservices.csv:2: endereço de serviço sem \"https://\""},
        FatoRuim {"QrCodeSemHttp", "sefaz-webservices.csv", 0, "65,AC,2,NfeConsultaQR,NfeConsultaQR,200,ftp://www.ac.gov.br/qr",
                  "sefaz-webservices.csv:371: endereço de QR Code sem"},
        FatoRuim {"ForaDoAsciiImprimivel", "nfce-url-consulta.csv", 3, "1,AL,www.sefaz.al.gov.br/nfce/consult\xc3\xa3",
                  "nfce-url-consulta.csv:3: caractere fora do ASCII imprimível"},
        FatoRuim {"ConsultaCom90Caracteres", "nfce-url-consulta.csv", 2,
                  "1,AC,www.sefaznet.ac.gov.br/nfce/consulta/01234567890123456789012345678901234567890123456789012",
                  "nfce-url-consulta.csv:2: endereço de consulta com 90 caracteres (o esquema aceita de 21 a 85)"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
