// The counter's NFC-e meets the rules the authority would refuse it by before it takes a number
// or prints, on-line and in contingency alike: a product whose ICMS situation or CFOP an NFC-e
// cannot carry is refused as it is rung up, and F5 refuses a sale that still holds one (the
// product changed after the item was rung up) before its number; the service itself builds no
// document it would have to print in contingency and the authority would then refuse.

#include <memory>

#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TfrmUniversal.h"
#include "fiscal/FormulariosFiscal.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/manutencao/TFrmManutencaoNFCe.h"
#include "platform/print/ReportOutput.h"
#include "tests/fiscal/danfe/LeituraPDF.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/MensagemEmail.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/TelaVendaTeste.h"
#include "tests/support/TestPki.h"

namespace {

class DocumentoDizAVendaBalcao : public BalcaoNFCe
{
protected:
    void produtoComo(const char* coluna, int valor)
    {
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET %1 = :V WHERE CODIGO = :P").arg(QLatin1String(coluna)),
                 {{"V", valor}, {"P", simples}});
    }
    QString descricao()
    {
        return valor(QStringLiteral("SELECT DESCRICAO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", simples}}).trimmed();
    }
};

struct TCasoBalcao
{
    const char* nome;
    const char* coluna;
    int valor;
    const char* campo; // what the refusal names
};

class DocumentoDizAVendaBalcaoItem : public DocumentoDizAVendaBalcao, public ::testing::WithParamInterface<TCasoBalcao>
{
};
class DocumentoDizAVendaBalcaoF5 : public DocumentoDizAVendaBalcao, public ::testing::WithParamInterface<TCasoBalcao>
{
};

TEST_P(DocumentoDizAVendaBalcaoItem, RecusadoAoPassarOItem)
{
    const TCasoBalcao& caso = GetParam();
    prepararBalcao();
    RecordingPresenter apresentador;
    Tela caixa(dm);
    produtoComo(caso.coluna, caso.valor);
    caixa.logica.NovaVenda();
    const int v = caixa.logica.VendaID();
    caixa.logica.AlterarTexto(QString::fromLatin1(Referencia));
    EXPECT_FALSE(caixa.logica.AdicionarItem());
    EXPECT_TRUE(mensagens(apresentador).contains(QString::fromUtf8(caso.campo))) << mensagens(apresentador).toStdString();
    EXPECT_TRUE(mensagens(apresentador).contains(descricao())) << mensagens(apresentador).toStdString();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = :V"), {{"V", v}}), 0);
}

// Rung up before the product changed, concluded with no internet: refused by F5 before a number
// is taken or anything is printed; the sale stays open.
TEST_P(DocumentoDizAVendaBalcaoF5, ContingenciaRecusadaAntesDoNumeroEDaImpressao)
{
    const TCasoBalcao& caso = GetParam();
    prepararBalcao();
    RecordingPresenter apresentador;
    Tela caixa(dm);
    const int antes = sequencia();
    const int impressoes = impressora().connectionCount();
    const int v = vender(caixa, QStringLiteral("2"), [&] {
        TTelaVendaTeste::ApontarInternet(0);
        produtoComo(caso.coluna, caso.valor);
    });
    EXPECT_FALSE(ultimaConclusao);
    EXPECT_TRUE(mensagens(apresentador).contains(QString::fromUtf8(caso.campo))) << mensagens(apresentador).toStdString();
    EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("A venda continua aberta")))
        << mensagens(apresentador).toStdString();
    EXPECT_EQ(sequencia(), antes) << "no NFC-e number was taken";
    EXPECT_EQ(coluna(v, "NUMERO_NOTAFISCAL"), QStringLiteral("0"));
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
    EXPECT_TRUE(coluna(v, "NFE_ARQUIVO").trimmed().isEmpty());
    EXPECT_EQ(impressora().connectionCount(), impressoes) << "nothing was printed";
    EXPECT_TRUE(movimentos(v).isEmpty());
}

const TCasoBalcao CasosSituacao[] = {
    {"CSOSN101", "ID_CSOSN_ICMS", 101, "CSOSN 101"},
    {"CSOSN201", "ID_CSOSN_ICMS", 201, "CSOSN 201"},
};
// The item's CFOP is the one it was rung up with: only the product's situation changes under it.
const TCasoBalcao CasosItem[] = {
    {"CSOSN101", "ID_CSOSN_ICMS", 101, "CSOSN 101"},
    {"CSOSN201", "ID_CSOSN_ICMS", 201, "CSOSN 201"},
    {"CFOPDeOutroEstado", "CFOP_DENTRO_ESTADO", 6102, "CFOP 6102"},
};

std::string NomeBalcao(const ::testing::TestParamInfo<TCasoBalcao>& ACaso)
{
    return ACaso.param.nome;
}

INSTANTIATE_TEST_SUITE_P(DocumentoDizAVenda, DocumentoDizAVendaBalcaoItem, ::testing::ValuesIn(CasosItem), NomeBalcao);
INSTANTIATE_TEST_SUITE_P(DocumentoDizAVenda, DocumentoDizAVendaBalcaoF5, ::testing::ValuesIn(CasosSituacao), NomeBalcao);

// The service itself, handed a sale whose item the authority would refuse (its number already
// taken, no internet): nothing is written ahead, signed into a file or printed; the error names
// the product's field. The same sale with the product put right is issued in contingency.
TEST_F(DocumentoDizAVendaBalcao, ServicoNaoImprimeOQueASefazRecusaria)
{
    preparar();
    RecordingPresenter apresentador;
    TTelaVendaTeste::ApontarInternet(0);
    const int v = venda();
    produtoComo("ID_CSOSN_ICMS", 101);
    const int impressoes = impressora().connectionCount();
    auto s = servico();
    EXPECT_FALSE(s->NFCeEnviar(info(v)));
    ASSERT_FALSE(erros.isEmpty());
    EXPECT_TRUE(erros.join(u'\n').contains(QStringLiteral("não foi emitida nem impressa"))) << erros.join(u'\n').toStdString();
    EXPECT_TRUE(erros.join(u'\n').contains(QStringLiteral("CSOSN"))) << erros.join(u'\n').toStdString();
    EXPECT_TRUE(coluna(v, "NFE_ARQUIVO").trimmed().isEmpty());
    EXPECT_EQ(impressora().connectionCount(), impressoes);

    produtoComo("ID_CSOSN_ICMS", 102);
    auto outro = servico();
    EXPECT_TRUE(outro->NFCeEnviar(info(v))) << erros.join(u'\n').toStdString();
    EXPECT_FALSE(coluna(v, "NFE_ARQUIVO").trimmed().isEmpty());
}

// An NFC-e mailed from the office's "Manutenção NFC-e" ("F7 | Email") goes with its DANFCe, the
// printout "F6 | Imprimir" gives (the same text, its QR code's consultation), never an A4 DANFE.
TEST_F(DocumentoDizAVendaBalcao, NFCeEnviadaComOSeuDANFCe)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    RecordingPreviewer previa;
    LocalSmtpServer servidor(TestPki::instance(), LocalSmtpServer::Mode::ImplicitTls);
    servidor.setCredentials("nfe@loja.com.br", "segredo");
    modulo().FisMail1().setCaFile(TestPki::instance().caPem());
    executar(QStringLiteral("UPDATE CAD_CLIENTES SET EMAIL = 'cliente@exemplo.com.br' WHERE CODIGO = :C"), {{"C", cliente()}});
    empresaColunas({{QStringLiteral("EMAIL_SMTPHOST"), QStringLiteral("127.0.0.1")},
                    {QStringLiteral("EMAIL_SMTPPORTA"), servidor.port()},
                    {QStringLiteral("EMAIL_USUARIO"), QStringLiteral("nfe@loja.com.br")},
                    {QStringLiteral("EMAIL_SENHA"), QStringLiteral("segredo")},
                    {QStringLiteral("EMAIL_SSLTSL"), QStringLiteral("SIM")},
                    {QStringLiteral("EMAIL_NFE_ENVIA"), QStringLiteral("NAO")}});
    const int v = venda();
    executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = :C WHERE CODIGO = :V"), {{"C", cliente()}, {"V", v}});
    auto s = servico();
    ASSERT_TRUE(s->NFCeEnviar(info(v, cliente()))) << erros.join(u'\n').toStdString();
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));

    executar(QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, NIVEL, FK_EMPRESA, ATIVO) VALUES "
                            "(7, 'ANA', 'ADMIN', 1, 'SIM') MATCHING (CODIGO)"));
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    modulo().FisNFeDANFCeFortes1().MostrarPreview = true;
    std::unique_ptr<TfrmUniversal> janela(CriarFrmManutencaoNFCe(nullptr));
    auto* lista = dynamic_cast<TFrmManutencaoNFCe*>(janela.get());
    ASSERT_TRUE(lista);
    janela->show();
    QCoreApplication::processEvents();
    lista->edtDataInicial->setDate(relogio.now().date().addDays(-1));
    lista->edtDataFinal->setDate(relogio.now().date().addDays(1));
    janela->findChild<QTabBar*>(QStringLiteral("TabSet1"))->setCurrentIndex(aba(v));
    lista->FiltrarVendas();
    const int linha = lista->Vendas().rowOfKey(v);
    ASSERT_GE(linha, 0);
    janela->findChild<QTableView*>(QStringLiteral("DBGridVendas"))->setCurrentIndex(lista->Vendas().index(linha, 0));

    apresentador.clear();
    QTest::keyClick(janela.get(), Qt::Key_F6);
    ASSERT_EQ(previa.shown().size(), 1) << mensagens(apresentador).toStdString();
    const QString pasta = leitura_pdf::PastaSaida(QStringLiteral("nfce-email"));
    const auto texto = [&pasta](const QByteArray& pdf, const QString& nome) {
        QFile f(pasta + u'/' + nome);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
        f.close();
        return leitura_pdf::Texto(f.fileName());
    };
    const QString impresso = texto(ReportPdfBytes(previa.shown().first().document), QStringLiteral("f6.pdf"));
    EXPECT_TRUE(impresso.contains(QStringLiteral("NFC-e"))) << impresso.toStdString();

    QTest::keyClick(janela.get(), Qt::Key_F7);
    ASSERT_EQ(servidor.messages().size(), 1) << mensagens(apresentador).toStdString();
    const MensagemLida m = lerMensagemEmail(servidor.messages().first().data);
    QString anexo;
    for (const MensagemLida::Anexo& a : m.anexos)
        if (a.nome.endsWith(QStringLiteral(".pdf")))
            anexo = texto(a.dados, QStringLiteral("email.pdf"));
    EXPECT_EQ(anexo, impresso) << "the attachment is the DANFCe F6 prints";
    EXPECT_FALSE(anexo.contains(QStringLiteral("DANFE"))) << "no A4 DANFE";
    janela->close();
}

} // namespace
