// The NF-e list's voiding acts on the numbering as it is: the range is checked under the NF-e
// numbering lock, numbers the company's series has not reached are refused, and the numbers the
// authority voided get rows of their own in the list's "Inutilizada" tab. A terminal numbering an
// NF-e while the office voids the same number: the office waits for the number to be on its
// sale and refuses it; nothing is sent.

#include <algorithm>
#include <functional>
#include <thread>

#include <QFile>

#include <gtest/gtest.h>

#include "core/TClassificacaoErro.h"
#include "fiscal/notafiscal/TEventosNotaFiscal.h"
#include "fiscal/notafiscal/TFiltroNotaFiscal.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/fiscal/notafiscal/NotasEmitidasTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestServer.h"

namespace {

const QString Justificativa = QStringLiteral("NUMERACAO PULADA POR FALHA");

class VendaNoEstadoVistoNFe : public NotasEmitidasTeste
{
protected:
    void SetUp() override
    {
        montarNotas();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SERIE = 1, NFE_SEQUENCIA = 20 WHERE EMPRESA = 1"));
    }
    // The list's "Inutilizar" confirmed: empty when done, else the message the user sees.
    QString inutilizar(int inicial, int final, int serie = SERIE_NFE)
    {
        try {
            (void)TEventosNotaFiscal(modulo().FisNFe1(), dm.DBConexao)
                .InutilizarFaixa(1, QString::fromLatin1(TestPki::CNPJ), Justificativa, relogio.now().date().year(),
                                 serie, inicial, final);
        } catch (const std::exception& e) {
            return TClassificacaoErro::Mensagem(e);
        }
        return {};
    }
    // The voiding's rows of the company's NF-e numbers in the range.
    int registradas(int inicial, int final, int serie = SERIE_NFE)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE EMPRESA = 1 AND TIPO_NF = 'NFE' AND "
                                           "MODELO = '55' AND SERIE = :S AND NFE_SITUACAOCODIGO = '5' AND "
                                           "NUMERO_NOTAFISCAL BETWEEN :I AND :F"),
                            {{"S", QString::number(serie)}, {"I", inicial}, {"F", final}});
    }
    int pedidos() { return sefaz().contagem(QStringLiteral("NfeInutilizacao")); }
};

// A table of ranges against the company's NF-e series, last number 20, number 17 on a sale: the
// refusals send nothing; a voided range gets one row per number, shown in the "Inutilizada" tab,
// and a range voided again is refused by the authority without a second row.
TEST_F(VendaNoEstadoVistoNFe, InutilizacaoSoDeNumerosAlcancados)
{
    (void)linhaVenda({{QStringLiteral("NUMERO_NOTAFISCAL"), 17}, {QStringLiteral("STATUS"), QStringLiteral("FECHADO")},
                      {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("100")}});
    const struct
    {
        const char* nome;
        int serie;
        int inicial;
        int final;
        const char* recusa; // the message's start; "" done
        int enviados;       // requests to the authority
        int registradas;    // rows of the range afterwards
    } casos[] = {
        {"além da última", 1, 21, 22, "NUMERAÇÃO AINDA NÃO EMITIDA!", 0, 0},
        {"até além da última", 1, 19, 21, "NUMERAÇÃO AINDA NÃO EMITIDA!", 0, 0},
        {"número em uso", 1, 16, 18, "⚠️ NUMERAÇÃO JÁ UTILIZADA!", 0, 0},
        {"números pulados", 1, 12, 14, "", 1, 3},
        // Voided there before and recorded here: the authority's 256 for it alone is recorded again,
        // nothing written twice.
        {"de novo", 1, 13, 13, "", 1, 1},
        {"até a última", 1, 18, 20, "", 1, 3},
        {"outra série", 2, 30, 30, "", 1, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int antes = pedidos();
        const QString recusa = inutilizar(c.inicial, c.final, c.serie);
        if (*c.recusa)
            EXPECT_TRUE(recusa.startsWith(QString::fromUtf8(c.recusa))) << recusa.toStdString();
        else
            EXPECT_EQ(recusa, QString());
        EXPECT_EQ(pedidos() - antes, c.enviados);
        EXPECT_EQ(registradas(c.inicial, c.final, c.serie), c.registradas);
    }
    // The sale keeps its number, and the numbering goes on after the last one.
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE NUMERO_NOTAFISCAL = 17")), 1);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), 20);
    // The list's "Inutilizada" tab shows each voided number of the company once.
    TFiltroNotaFiscal filtro;
    filtro.Empresa = 1;
    filtro.Aba = 4;
    ASSERT_EQ(QString::fromLatin1(NotaFiscalLista::Abas().at(filtro.Aba).Caption), QStringLiteral("Inutilizada"));
    filtro.Inicio = relogio.now().date().addDays(-1);
    filtro.Fim = relogio.now().date().addDays(1);
    Query lista(dm.DBConexao);
    NotaFiscalLista::Aplicar(lista, NotaFiscalLista::Montar(filtro));
    QList<int> numeros;
    for (lista.open(); !lista.eof(); lista.next())
        numeros << lista.field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger();
    std::sort(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros, (QList<int>{12, 13, 14, 18, 19, 20, 30}));
}

// Two attachments on the server: a terminal takes the next NF-e number (the driver held once it
// has it, before the sale is written) while the office voids that number. The office waits for
// the numbering (seen waiting on it), checks again once the terminal commits and refuses the number
// in use: nothing is sent, nothing recorded, and the sale keeps its number.
TEST_F(VendaNoEstadoVistoNFe, ServidorInutilizacaoEsperaANumeracao)
{
    const int v = linhaVenda({{QStringLiteral("NUMERO_NOTAFISCAL"), 0}});
    const std::optional<ConnectionParams> banco = levarAoServidor(QStringLiteral("inutilizacao-nfe.fdb"));
    ASSERT_TRUE(banco) << TestServer::motivo().toStdString();
    ProgramaDriver terminal(QStringLiteral(ZAVO_FISCAL_CARGA), *banco,
                            {QStringLiteral("numerar"), QStringLiteral("7"), QString::number(v), QStringLiteral("--parar-em"),
                             QStringLiteral("transmissaonfe.numero")});
    ASSERT_TRUE(terminal.esperarParada(QStringLiteral("transmissaonfe.numero"))) << terminal.erros().toStdString();
    const int antes = pedidos();
    // The office outlasts the terminal's commit, however long a loaded machine takes.
    EsperaNaTrava::Reabrir(dm.DBConexao, *banco, EsperaNaTrava::Longa);
    const EsperaNaTrava::TLado office = EsperaNaTrava::DoAnexo(dm.DBConexao);
    Connection monitor;
    monitor.open(*banco);
    QString recusa;
    std::thread escritorio([&] { recusa = inutilizar(21, 21); });
    // The office is waiting on the numbering when the terminal goes on.
    const bool esperou = EsperaNaTrava::EsperarNaLinha(monitor, office, QStringLiteral("CONFIG_EMPRESAS"));
    terminal.continuar();
    EXPECT_EQ(terminal.terminar(), QStringList{QStringLiteral("NUMEROS 21")}) << terminal.erros().toStdString();
    escritorio.join();
    monitor.close();
    EXPECT_TRUE(esperou) << "the office never waited on the numbering";
    EXPECT_TRUE(recusa.startsWith(QStringLiteral("⚠️ NUMERAÇÃO JÁ UTILIZADA!"))) << recusa.toStdString();
    EXPECT_EQ(pedidos(), antes);
    EXPECT_EQ(registradas(21, 21), 0);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}), 21);
    // Once the number is on its sale, the voiding refuses it for good.
    EXPECT_TRUE(inutilizar(21, 21).startsWith(QStringLiteral("⚠️ NUMERAÇÃO JÁ UTILIZADA!")));
    EXPECT_EQ(pedidos(), antes);
    dm.DBConexao.close();
    QFile::remove(banco->database);
}

} // namespace
