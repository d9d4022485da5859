// The label printing's rules on a real database with the recording presenter: the queue
// (additions in one transaction, refusals, a failed addition, clearing one company's queue, bound
// searches), the layout choice, the strips, the field values, and printing for real: ZPL II and
// TSPL streams from a network printer read back by the label decoder, rendered by zpl-renderer-js
// and scanned by zbarimg, and a system printer of a private CUPS server whose PDF job pdftotext
// reads.

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "catalogue/etiquetas/TFrmEtiquetasLogica.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/LabelDecoder.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SimulatedPrinter.h"
#include "tests/support/TestCatalogo.h"

namespace {

struct CampoTeste
{
    const char* descricao;
    const char* campo;
    int linha;
    int coluna;
    const char* fontes = "0";
    int caracteres = 0;
};

class EtiquetasTeste : public TestCatalogo
{
protected:
    void SetUp() override
    {
        prepararEmpresa();
        inserirOutraEmpresa(2);
    }

    QStringList mensagens()
    {
        QStringList textos;
        for (const RecordingPresenter::Call& c : tela.messages())
            textos.append(c.text);
        tela.clear();
        return textos;
    }

    // A layout with its fields; returns its CODIGO.
    int layout(const QString& porta, const QString& modelo, const QVariant& colunas, const QList<CampoTeste>& campos,
               int largura = 40, int esquerda = 2)
    {
        Query q(dm.DBConexao, QStringLiteral("INSERT INTO ETIQUETAS (DESCRICAO, LARGURA, ALTURA, ESQUERDA, COLUNAS,"
                                             " BARRA_ALTURA, BARRA_LARGURA, BARRA_FINA, MODELO, PORTA, BACKFEED, DPI,"
                                             " ORIGEM, PAG_CODIGO) VALUES ('Gôndola', :L, 25, :E, :C, 10, 4, 2, :M,"
                                             " :P, 'bfOff', 'dpi203', 'ogTop', 'pce1252') RETURNING CODIGO"));
        q.param(QStringLiteral("L")).setInteger(largura);
        q.param(QStringLiteral("E")).setInteger(esquerda);
        ligarValor(q.param(QStringLiteral("C")), colunas);
        q.param(QStringLiteral("M")).setString(modelo);
        q.param(QStringLiteral("P")).setString(porta);
        q.execute();
        const int codigo = q.field(QStringLiteral("CODIGO")).asInteger();
        for (const CampoTeste& c : campos)
            executar(QStringLiteral("INSERT INTO ETIQUETA_CAMPOS (FK_ETIQUETAS, DESCRICAO, CAMPO, LINHA, COLUNA, FONTES,"
                                    " CARACTERES) VALUES (:F, :D, :C, :L, :K, :T, :N)"),
                     {{"F", codigo},
                      {"D", QString::fromUtf8(c.descricao)},
                      {"C", QString::fromUtf8(c.campo)},
                      {"L", c.linha},
                      {"K", c.coluna},
                      {"T", QString::fromUtf8(c.fontes)},
                      {"N", c.caracteres}});
        return codigo;
    }

    // Queue rows written directly, for company `emp`.
    void enfileirar(int produto, int vezes, int emp = 1)
    {
        for (int i = 0; i < vezes; ++i)
            executar(QStringLiteral("INSERT INTO ETIQUETA_IMPRESSAO (FK_PRODUTO, FK_EMPRESA, QTD) VALUES (:P, :E, :Q)"),
                     {{"P", produto}, {"E", emp}, {"Q", vezes}});
    }

    // Prints the queue with the layout through the window's steps.
    void imprimir(int etiqueta)
    {
        ASSERT_TRUE(logica.btnImprimirClick()) << mensagens().join(u'|').toStdString();
        logica.btnConfirmarClick(etiqueta);
        EXPECT_FALSE(logica.PainelVisivel());
        EXPECT_TRUE(logica.ConfirmarHabilitado());
    }

    TFrmEtiquetasLogica logica{dm.DBConexao, 1};
};

// Each row of the queue is one label (quantity 1); the flag of the two products added is cleared
// in the same transaction, the other products' (another company's, one not added) kept.
TEST_F(EtiquetasTeste, CompraComoNotaTwoProductsThreeEachQueueSixRowsOfOneAndClearOnlyTheirFlag)
{
    const int a = inserirProduto({{"DESCRICAO", QStringLiteral("ARROZ")}});
    const int b = inserirProduto({{"DESCRICAO", QStringLiteral("FEIJÃO")}});
    const int outraLoja = inserirProduto({{"DESCRICAO", QStringLiteral("OUTRA LOJA")}, {"EMPRESA", 2}});
    logica.FormCreate();
    logica.btnPesquisarClick();
    EXPECT_EQ(logica.PaginaAtual(), TFrmEtiquetasLogica::Pagina::Produtos);
    ASSERT_EQ(logica.QryProdutos->rowCount(), 2);
    logica.QryProdutos->setCurrentRow(1);

    EXPECT_TRUE(logica.btnAdicionarClick(QStringLiteral("3"), {1, 0}));
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_EQ(logica.PaginaAtual(), TFrmEtiquetasLogica::Pagina::Fila);
    EXPECT_EQ(logica.QryProdutos->currentRow(), 1);
    EXPECT_EQ(logica.QryImpressao->rowCount(), 6);
    // In the order of selection.
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(FK_PRODUTO || ':' || QTD || ':' || FK_EMPRESA, ',') FROM"
                                   " (SELECT * FROM ETIQUETA_IMPRESSAO ORDER BY CODIGO)")),
              QStringLiteral("%1:1:1,%1:1:1,%1:1:1,%2:1:1,%2:1:1,%2:1:1").arg(b).arg(a));
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(CODIGO || ':' || ETQ, ',') FROM (SELECT * FROM CAD_PRODUTOS ORDER BY "
                                   "CODIGO)")),
              QStringLiteral("%1:NAO,%2:NAO,%3:SIM").arg(a).arg(b).arg(outraLoja));
    EXPECT_EQ(logica.QryImpressao->model().field(0, QStringLiteral("DESCRICAO")).asString(), QStringLiteral("FEIJÃO"));
}

// Another terminal holds a product's row (a sale at the counter) past the lock's wait: the
// addition fails whole, no row of the queue and no flag of it written, and says so; added again
// once the row is free, it goes through once.
TEST_F(EtiquetasTeste, CompraComoNotaARowHeldPastTheWaitLeavesNothingHalfAdded)
{
    const int a = inserirProduto({{"DESCRICAO", QStringLiteral("ARROZ")}});
    const int b = inserirProduto({{"DESCRICAO", QStringLiteral("FEIJÃO")}});
    logica.FormCreate();
    logica.btnPesquisarClick();
    ASSERT_EQ(logica.QryProdutos->rowCount(), 2);
    Connection outra;
    outra.open(banco.banco().params());
    Transaction venda(outra);
    venda.start();
    Query trava(outra, QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 1 WHERE CODIGO = :P"));
    trava.setTransaction(&venda);
    // The second of the ascending order: the first one's flag was written before the wait.
    trava.param(QStringLiteral("P")).setInteger(std::max(a, b));
    trava.execute();

    EXPECT_FALSE(logica.btnAdicionarClick(QStringLiteral("2"), {0, 1}));
    const QList<RecordingPresenter::Call> m = tela.messages();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].iconKind, QStringLiteral("ERRO"));
    tela.clear();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO")), 0);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS WHERE ETQ = 'SIM'")), 2);

    venda.rollback();
    outra.close();
    EXPECT_TRUE(logica.btnAdicionarClick(QStringLiteral("2"), {0, 1}));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO")), 4);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS WHERE ETQ = 'SIM'")), 0);
}

TEST_F(EtiquetasTeste, RefusalsAddNothingAndAFailedAdditionLeavesNoRowOfIt)
{
    const int a = inserirProduto();
    const int b = inserirProduto();
    logica.FormCreate();
    logica.btnPesquisarClick();
    EXPECT_FALSE(logica.btnAdicionarClick(QStringLiteral("  "), {0}));
    EXPECT_FALSE(logica.btnAdicionarClick(QStringLiteral("2"), {}));
    EXPECT_EQ(mensagens(), QStringList({QStringLiteral("Informe a quantidade"),
                                        QStringLiteral("Selecione pelo menos um produto para adicionar")}));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO")), 0);

    // The second product's rows are refused by the database: the first product's go too.
    executar(QStringLiteral("ALTER TABLE ETIQUETA_IMPRESSAO ADD CONSTRAINT CK_TESTE_FALHA CHECK (FK_PRODUTO <> %1)").arg(b));
    enfileirar(a, 1);
    EXPECT_FALSE(logica.btnAdicionarClick(QStringLiteral("2"), {0, 1}));
    const QList<RecordingPresenter::Call> m = tela.messages();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].iconKind, QStringLiteral("ERRO"));
    tela.clear();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO")), 1);
    // The flag of the products is as it was (it goes with the rows), and the list is read again
    // (it shows the row written behind its back).
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS WHERE ETQ = 'SIM'")), 2);
    EXPECT_EQ(logica.PaginaAtual(), TFrmEtiquetasLogica::Pagina::Fila);
    EXPECT_EQ(logica.QryImpressao->rowCount(), 1);
}

// A quantity that is no whole number from 1 up is refused, told, and nothing is queued or
// cleared: "0" and "-3" used to clear the flags and tell success, "abc" queued one label.
class CompraComoChegouEtiquetas : public EtiquetasTeste, public testing::WithParamInterface<const char*>
{
};

TEST_P(CompraComoChegouEtiquetas, QuantidadeLidaEstritamente)
{
    (void)inserirProduto();
    logica.FormCreate();
    logica.btnPesquisarClick();
    ASSERT_EQ(logica.QryProdutos->rowCount(), 1);
    const QString quantidade = QString::fromUtf8(GetParam());
    EXPECT_FALSE(logica.btnAdicionarClick(quantidade, {0}));
    EXPECT_EQ(mensagens(), QStringList{TFrmEtiquetasLogica::MensagemQuantidadeInvalida(quantidade)});
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ETIQUETA_IMPRESSAO")), 0);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS WHERE ETQ = 'SIM'")), 1);
}

INSTANTIATE_TEST_SUITE_P(Quantidades, CompraComoChegouEtiquetas, testing::Values("0", "-3", "abc", "2,5", "1e3"));

TEST_F(EtiquetasTeste, ClearingAsksAndLeavesTheOtherCompanysQueue)
{
    const int p = inserirProduto();
    enfileirar(p, 2, 1);
    enfileirar(p, 3, 2);
    logica.FormCreate();
    EXPECT_EQ(logica.QryImpressao->rowCount(), 2);
    tela.answer(false);
    EXPECT_FALSE(logica.btnLimparClick());
    tela.answer(true);
    EXPECT_TRUE(logica.btnLimparClick());
    const QList<RecordingPresenter::Call> m = tela.messages();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[1].text, QStringLiteral("Tem certeza que Deseja Limpar a Impressao?"));
    EXPECT_EQ(m[1].messageTitle + m[1].windowTitle, QStringLiteral("Confirmação"));
    EXPECT_EQ(m[1].buttons, QStringLiteral("YESNO"));
    EXPECT_EQ(logica.QryImpressao->rowCount(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(DISTINCT FK_EMPRESA) || ':' || COUNT(*) FROM ETIQUETA_IMPRESSAO")),
              QStringLiteral("2:3"));
}

TEST_F(EtiquetasTeste, SearchesBindTheTextAsANumberAndFindNothingForOtherText)
{
    const int p = inserirProduto();
    enfileirar(p, 2);
    logica.FormCreate();
    const QList<int> fila{logica.QryImpressao->model().field(0, QStringLiteral("CODIGO")).asInteger(),
                          logica.QryImpressao->model().field(1, QStringLiteral("CODIGO")).asInteger()};
    const QStringList textos{QString(), QString::number(fila[1]), QStringLiteral(" %1 ").arg(p), QStringLiteral("abc"),
                             QStringLiteral("1 OR 1=1"), QStringLiteral("0 OR EI.CODIGO > 0"),
                             QStringLiteral("99999999999")};
    for (const QString& t : textos) {
        SCOPED_TRACE(t.toStdString());
        logica.PesquisarFila(t);
        logica.PesquisarProdutos(t);
        const int n = t.trimmed().toInt();
        EXPECT_EQ(logica.QryImpressao->rowCount(), t.isEmpty() ? 2 : int(fila.count(n)));
        EXPECT_EQ(logica.QryProdutos->rowCount(), t.isEmpty() || n == p ? 1 : 0);
    }
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(EtiquetasTeste, TheLayoutChoiceNeedsALayoutWithOneToThreeColumns)
{
    logica.FormCreate();
    EXPECT_FALSE(logica.btnImprimirClick());
    EXPECT_EQ(mensagens(), QStringList({QStringLiteral("Configure etiqueta!")}));
    const int e = layout(QStringLiteral("/dev/null"), QStringLiteral("etqZPLII"), 1, {});
    for (const QVariant& colunas : {QVariant(0), QVariant(4), QVariant(-1), QVariant()}) {
        SCOPED_TRACE(colunas.toString().toStdString());
        executar(QStringLiteral("UPDATE ETIQUETAS SET COLUNAS = :C"), {{"C", colunas}});
        EXPECT_FALSE(logica.btnImprimirClick());
        EXPECT_FALSE(logica.PainelVisivel());
        EXPECT_EQ(mensagens(), QStringList({QStringLiteral("Informe o numero de Colunas!")}));
        // Checked again at "Confirmar" for the layout chosen.
        logica.btnConfirmarClick(e);
        EXPECT_EQ(mensagens(), QStringList({QStringLiteral("Informe o numero de Colunas!")}));
        EXPECT_TRUE(logica.ConfirmarHabilitado());
    }
    executar(QStringLiteral("UPDATE ETIQUETAS SET COLUNAS = 2"));
    int avisos = 0;
    logica.setAoMudarEstado([&avisos] { ++avisos; });
    EXPECT_TRUE(logica.btnImprimirClick());
    EXPECT_TRUE(logica.PainelVisivel());
    logica.btnSairImpClick();
    EXPECT_FALSE(logica.PainelVisivel());
    EXPECT_EQ(avisos, 2);
}

TEST(EtiquetasFaixas, QueueRowsAreCutIntoStripsOfTheColumnCount)
{
    struct Caso
    {
        int linhas;
        int colunas;
        QList<int> tamanhos;
    };
    const Caso casos[] = {{6, 1, {1, 1, 1, 1, 1, 1}}, {6, 3, {3, 3}}, {5, 2, {2, 2, 1}},
                          {0, 2, {}},                 {2, 3, {2}},    {4, 4, {}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.linhas << " rows in " << c.colunas);
        const QList<QList<TPosicaoEtiqueta>> f = CortarEmFaixas(c.linhas, c.colunas, 42.5);
        ASSERT_EQ(f.size(), c.tamanhos.size());
        int linha = 0;
        for (int k = 0; k < f.size(); ++k) {
            ASSERT_EQ(f[k].size(), c.tamanhos[k]);
            for (int p = 0; p < f[k].size(); ++p)
                EXPECT_EQ(f[k][p], (TPosicaoEtiqueta{linha++, p, p * 42.5}));
        }
    }
}

TEST_F(EtiquetasTeste, FieldValuesFollowThePrinterKindAndTheCharacterCount)
{
    const int p = inserirProduto({{"DESCRICAO", QStringLiteral("CAFÉ 1")}, {"PRC_VENDA", moeda("1234.5")}});
    const int q = inserirProduto({{"DESCRICAO", QStringLiteral("AÇÚCAR")}, {"PRC_VENDA", moeda("10")}});
    enfileirar(p, 1);
    enfileirar(q, 1);
    const int e = layout(QStringLiteral("/dev/null"), QStringLiteral("etqZPLII"), 1,
                         {{"PREÇO", "PRC_VENDA", 1, 1},
                          {"DESCRIÇÃO", "DESCRICAO", 2, 1, "0", 5},
                          {"DESCRIÇÃO", "DESCRICAO", 3, 1, "0", 0},
                          {"PREÇO ATACADO", "", 4, 1},
                          {"CÓDIGO", "FK_PRODUTO", 5, 1}});
    logica.FormCreate();
    logica.qryEtq_Campos->param(QStringLiteral("ID")).setInteger(e);
    logica.qryEtq_Campos->open();
    struct Caso
    {
        int fila;
        int campo;
        bool etiqueta;
        QString texto;
    };
    const Caso casos[] = {
        {0, 0, true, QStringLiteral("R$ 1.234,50")}, {1, 0, true, QStringLiteral("R$ 10,00")},
        {0, 0, false, QStringLiteral("R$ 1.234,50")}, {1, 0, false, QStringLiteral("R$ 10,00")},
        {1, 1, true, QStringLiteral("AÇÚCA")},       {1, 2, true, QStringLiteral("AÇÚCAR")},
        {1, 1, false, QStringLiteral("AÇÚCA")},      {0, 3, true, QString()},
        {0, 4, true, QString::number(p)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        logica.QryImpressao->setCurrentRow(c.fila);
        logica.qryEtq_Campos->setCurrentRow(c.campo);
        EXPECT_EQ(logica.TextoCampo(c.etiqueta), c.texto);
    }
}

TEST_F(EtiquetasTeste, AnUnknownColumnEndsThePrintWithItsErrorAndNothingPrints)
{
    SimulatedPrinter impressora;
    enfileirar(inserirProduto(), 2);
    const int e = layout(impressora.portText(), QStringLiteral("etqZPLII"), 1,
                         {{"DESCRIÇÃO", "DESCRICAO", 1, 1}, {"PESO", "PESO_BRUTO", 2, 1}});
    logica.FormCreate();
    imprimir(e);
    const QList<RecordingPresenter::Call> m = tela.messages();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].iconKind, QStringLiteral("ERRO"));
    EXPECT_TRUE(m[0].text.contains(QStringLiteral("PESO_BRUTO"))) << m[0].text.toStdString();
    EXPECT_TRUE(impressora.waitForJob(300).isEmpty());
    EXPECT_FALSE(logica.FisETQ.Ativo());
}

// Five queued labels in two columns: the 'SEM GTIN' product and four with EAN-13 codes.
class EtiquetasImpressasTeste : public EtiquetasTeste
{
protected:
    void SetUp() override
    {
        EtiquetasTeste::SetUp();
        for (const QString& c : codigos)
            enfileirar(inserirProduto({{"DESCRICAO", QStringLiteral("PROD ") + c.right(4)}, {"CODIGO_BARRA", c}}), 1);
        logica.FormCreate();
    }

    static QList<CampoTeste> campos()
    {
        return {{"DESCRIÇÃO", "DESCRICAO", 2, 3}, {"PREÇO", "PRC_VENDA", 6, 3}, {"CÓDIGO DE BARRA", "CODIGO_BARRA", 11, 5}};
    }

    // The labels of the three strips sent to the simulated printer.
    QList<DecodedLabel> etiquetas(SimulatedPrinter& impressora, LabelDecoder::Language linguagem, QByteArray* tudo)
    {
        QList<DecodedLabel> lidas;
        for (int k = 0; k < 3; ++k) {
            const QByteArray job = impressora.waitForJob();
            EXPECT_FALSE(job.isEmpty()) << "strip " << k;
            *tudo += job;
            lidas += LabelDecoder(linguagem, 203).decode(job);
        }
        EXPECT_TRUE(impressora.waitForJob(300).isEmpty());
        return lidas;
    }

    void conferirPosicoes(const QList<DecodedLabel>& lidas)
    {
        ASSERT_EQ(lidas.size(), 3);
        for (int k = 0; k < 3; ++k) {
            const int rotulos = k < 2 ? 2 : 1;
            ASSERT_EQ(lidas[k].elements.size(), 3 * rotulos) << "strip " << k;
            for (int p = 0; p < rotulos; ++p) {
                const QString codigo = codigos[2 * k + p];
                const auto& el = lidas[k].elements;
                // COLUNA + p × LARGURA + ESQUERDA, in millimetres.
                EXPECT_EQ(el[3 * p].x, millimetresToDots(3 + p * 40 + 2, 203));
                EXPECT_EQ(el[3 * p].y, millimetresToDots(2, 203));
                EXPECT_EQ(el[3 * p].data, (QStringLiteral("PROD ") + codigo.right(4)).toLatin1());
                EXPECT_EQ(el[3 * p + 1].data, QByteArray("R$ 10,00"));
                const DecodedElement& barra = el[3 * p + 2];
                EXPECT_EQ(barra.x, millimetresToDots(5 + p * 40 + 2, 203));
                if (codigo == QLatin1String("SEM GTIN")) {
                    EXPECT_EQ(barra.kind, DecodedElement::Kind::Text);
                    EXPECT_EQ(barra.data, QByteArray("SEM GTIN"));
                } else {
                    EXPECT_EQ(barra.kind, DecodedElement::Kind::Ean13);
                    EXPECT_TRUE(codigo.startsWith(QString::fromLatin1(barra.data))) << barra.data.toStdString();
                }
            }
        }
    }

    const QStringList codigos{QStringLiteral("7891000315507"), QStringLiteral("SEM GTIN"),
                              QStringLiteral("7896005800010"), QStringLiteral("7894900011517"),
                              QStringLiteral("9788543105932")};
};

TEST_F(EtiquetasImpressasTeste, ZplLabelsDecodeRenderAndScanWhereTheLayoutPutsThem)
{
    SimulatedPrinter impressora;
    imprimir(layout(impressora.portText(), QStringLiteral("etqZPLII"), 2, campos()));
    EXPECT_TRUE(mensagens().isEmpty());
    QByteArray tudo;
    const QList<DecodedLabel> lidas = etiquetas(impressora, LabelDecoder::Language::Zpl, &tudo);
    conferirPosicoes(lidas);

    // Another renderer draws each label; zbarimg reads each product's EAN-13 from its half.
    const QString pasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/labels");
    QDir().mkpath(pasta);
    const QString arquivo = pasta + QStringLiteral("/fila-impressao.zpl");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tudo);
    f.close();
    const QString prefixo = pasta + QStringLiteral("/fila-impressao");
    const ToolResult r = runTool(QStringLiteral("node"), {QStringLiteral(ZAVO_SOURCE_DIR "/tests/tools/zpl-render/render.cjs"),
                                                          arquivo, QStringLiteral("82"), QStringLiteral("25"),
                                                          QStringLiteral("8"), prefixo});
    ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    ASSERT_EQ(r.output.trimmed().toInt(), 3);
    for (int i = 0; i < codigos.size(); ++i) {
        if (codigos[i] == QLatin1String("SEM GTIN"))
            continue;
        SCOPED_TRACE(codigos[i].toStdString());
        const QImage img(prefixo + QStringLiteral("-%1.png").arg(i / 2 + 1));
        ASSERT_FALSE(img.isNull());
        // Each label 40 mm (320 dots) wide after the 2 mm margin.
        const QString recorte = prefixo + QStringLiteral("-produto%1.png").arg(i + 1);
        ASSERT_TRUE(img.copy((i % 2) * 320, 0, 336, img.height()).save(recorte));
        const ToolResult z = runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), recorte});
        EXPECT_EQ(z.output.trimmed(), codigos[i].toLatin1()) << z.errors.toStdString();
    }
}

TEST_F(EtiquetasImpressasTeste, TsplLabelsDecodeAlike)
{
    SimulatedPrinter impressora;
    imprimir(layout(impressora.portText(), QStringLiteral("etqTSPL"), 2, campos()));
    EXPECT_TRUE(mensagens().isEmpty());
    QByteArray tudo;
    conferirPosicoes(etiquetas(impressora, LabelDecoder::Language::Tspl, &tudo));
}

TEST_F(EtiquetasImpressasTeste, ASystemPrinterGetsOnePdfPagePerStrip)
{
    SimulatedPrinter dispositivo;
    PrivateCups cups(QStringLiteral("ETIQUETAS_PDF"), dispositivo.port());
    // No such printer: a message and nothing printed.
    imprimir(layout(QStringLiteral("OUTRA_PDF"), QStringLiteral("etqZPLII"), 2, campos()));
    EXPECT_EQ(mensagens(), QStringList({QStringLiteral("Impressora PDF não encontrada!")}));
    EXPECT_TRUE(dispositivo.waitForJob(300).isEmpty());

    // The queue's name in another case.
    imprimir(layout(QStringLiteral("etiquetas_pdf"), QStringLiteral("etqZPLII"), 2, campos()));
    EXPECT_TRUE(mensagens().isEmpty());
    const QByteArray job = dispositivo.waitForJob(60000);
    ASSERT_FALSE(job.isEmpty()) << cups.log().toStdString();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("etiquetas.pdf"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(job);
    f.close();
    QDir().mkpath(QStringLiteral(ZAVO_BINARY_DIR "/test-output/labels"));
    QFile::remove(QStringLiteral(ZAVO_BINARY_DIR "/test-output/labels/etiquetas-sistema.pdf"));
    QFile::copy(arquivo, QStringLiteral(ZAVO_BINARY_DIR "/test-output/labels/etiquetas-sistema.pdf"));
    for (int pagina = 1; pagina <= 3; ++pagina) {
        SCOPED_TRACE(pagina);
        const ToolResult r = runTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"),
                                      QString::number(pagina), QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
        ASSERT_TRUE(r.ok()) << r.errors.toStdString();
        const QString texto = QString::fromUtf8(r.output);
        for (int p = 0; p < (pagina < 3 ? 2 : 1); ++p) {
            const QString codigo = codigos[2 * (pagina - 1) + p];
            EXPECT_TRUE(texto.contains(QStringLiteral("PROD ") + codigo.right(4))) << texto.toStdString();
            // The barcode field is drawn as its text; the price as money.
            EXPECT_TRUE(texto.contains(codigo)) << texto.toStdString();
        }
        EXPECT_TRUE(texto.contains(QStringLiteral("R$ 10,00"))) << texto.toStdString();
    }
    const ToolResult info = runTool(QStringLiteral("pdfinfo"), {arquivo});
    EXPECT_TRUE(QString::fromUtf8(info.output).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))))
        << info.output.toStdString();
}

TEST_F(EtiquetasImpressasTeste, ANonNumericFontSizeOnTheSystemPrinterEndsTheDocumentWithTheError)
{
    SimulatedPrinter dispositivo;
    PrivateCups cups(QStringLiteral("ETIQUETAS_PDF"), dispositivo.port());
    imprimir(layout(QStringLiteral("ETIQUETAS_PDF"), QStringLiteral("etqZPLII"), 2, {{"DESCRIÇÃO", "DESCRICAO", 2, 3, "A"}}));
    const QList<RecordingPresenter::Call> m = tela.messages();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].iconKind, QStringLiteral("ERRO"));
}

// Labels as the printer reads them: one product printed from the queue with a layout 40 mm high,
// its description 7 mm and its barcode 20 mm below the label's top edge, 2.5 mm between labels.
// Each language's stream is read back by a reader written from that language's own coordinate
// rules (PPLA: rows upward from the bottom edge to the field's lower edge), and the ZPL II label
// is also drawn by an outside renderer. No packaged EPL2, PPLA, PPLB or TSPL renderer exists, so
// those are read by the decoder only.
struct CasoPosicao
{
    const char* nome;
    const char* modelo;
    LabelDecoder::Language leitor;
    const char* pagina;
    bool espaco;           // the language is told the gap
    const char* codePage;  // the code page the printer is told
};

class EstoqueComoALojaEtiquetas : public EtiquetasTeste, public ::testing::WithParamInterface<CasoPosicao>
{
protected:
    // The layout's height, the fields' distances from the top and the left (COLUNA 3 + ESQUERDA
    // 2), the gap: millimetres.
    static constexpr double altura = 40;
    static constexpr double linhaTexto = 7;
    static constexpr double linhaBarra = 20;
    static constexpr double esquerda = 5;
    static constexpr double espaco = 2.5;
};

TEST_P(EstoqueComoALojaEtiquetas, FieldsLieTheirDistanceBelowTheLabelsTopEdge)
{
    const CasoPosicao& c = GetParam();
    enfileirar(inserirProduto({{"DESCRICAO", QStringLiteral("CAFÉ")}, {"CODIGO_BARRA", QStringLiteral("9788543105932")}}), 1);
    logica.FormCreate();
    SimulatedPrinter impressora;
    const int e = layout(impressora.portText(), QString::fromLatin1(c.modelo), 1,
                         {{"DESCRIÇÃO", "DESCRICAO", static_cast<int>(linhaTexto), 3, "2"},
                          {"CÓDIGO DE BARRA", "CODIGO_BARRA", static_cast<int>(linhaBarra), 3}});
    executar(QStringLiteral("UPDATE ETIQUETAS SET ALTURA = :A, ESPACAMENTO = :G, PAG_CODIGO = :P WHERE CODIGO = :E"),
             {{"A", static_cast<int>(altura)}, {"G", moeda("2.5")}, {"P", QString::fromLatin1(c.pagina)}, {"E", e}});
    imprimir(e);
    EXPECT_TRUE(mensagens().isEmpty());
    const QByteArray job = impressora.waitForJob();
    const LabelDecoder leitor(c.leitor, 203, altura);
    const QList<DecodedLabel> lidas = leitor.decode(job);
    ASSERT_EQ(lidas.size(), 1);
    const DecodedLabel& l = lidas[0];
    ASSERT_EQ(l.elements.size(), 2);
    const DecodedElement& texto = l.elements[0];
    const DecodedElement& barra = l.elements[1];
    // A dot of the 203 dpi head is 0.125 mm; PPLA's unit is 0.1 mm.
    EXPECT_NEAR(leitor.mm(texto.y), linhaTexto, 0.15);
    EXPECT_NEAR(leitor.mm(barra.y), linhaBarra, 0.15);
    EXPECT_NEAR(leitor.mm(texto.x), esquerda, 0.15);
    EXPECT_NEAR(leitor.mm(barra.x), esquerda, 0.15);
    EXPECT_EQ(barra.kind, DecodedElement::Kind::Ean13);
    EXPECT_EQ(texto.data, QByteArray("CAF\xc9"));
    EXPECT_EQ(l.gapDots, c.espaco ? millimetresToDots(espaco, 203) : 0);
    EXPECT_EQ(l.codePage, QString::fromLatin1(c.codePage));
    // PPLA's <STX>Q would empty the printer's stored fonts and logos.
    EXPECT_FALSE(l.settings.contains(QStringLiteral("clear memory modules")));

    if (c.leitor != LabelDecoder::Language::Zpl)
        return;
    // The outside renderer: the bars' top edge lies 20 mm below the label's top.
    const QString pasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/labels");
    QDir().mkpath(pasta);
    const QString arquivo = pasta + QStringLiteral("/posicao-zpl.zpl");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(job);
    f.close();
    const QString prefixo = pasta + QStringLiteral("/posicao-zpl");
    const ToolResult r = runTool(QStringLiteral("node"),
                                 {QStringLiteral(ZAVO_SOURCE_DIR "/tests/tools/zpl-render/render.cjs"), arquivo,
                                  QStringLiteral("42"), QString::number(altura), QStringLiteral("8"), prefixo});
    ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    const QImage img(prefixo + QStringLiteral("-1.png"));
    ASSERT_FALSE(img.isNull());
    // Below the description (a 3 mm cell from 7 mm), in the bars' first columns.
    int topo = -1;
    for (int y = 13 * 8; y < img.height() && topo < 0; ++y)
        for (int x = static_cast<int>(esquerda * 8); x < static_cast<int>(esquerda * 8) + 24; ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                topo = y;
                break;
            }
    EXPECT_NEAR(topo / 8.0, linhaBarra, 0.15);
}

INSTANTIATE_TEST_SUITE_P(
    Linguagens, EstoqueComoALojaEtiquetas,
    ::testing::Values(CasoPosicao{"PPLA", "etqPpla", LabelDecoder::Language::Ppla, "pce1252", false, "W1"},
                      CasoPosicao{"PPLB", "etqPplb", LabelDecoder::Language::Pplb, "pce1252", true, ""},
                      CasoPosicao{"EPL2", "etqEpl2", LabelDecoder::Language::Epl2, "pce1252", true, "A"},
                      CasoPosicao{"TSPL", "etqTSPL", LabelDecoder::Language::Tspl, "pce1252", true, "1252"},
                      // No code page chosen: the text goes as Windows-1252, and the printer is told so.
                      CasoPosicao{"ZPL", "etqZPLII", LabelDecoder::Language::Zpl, "pceNone", false, "27"}),
    [](const ::testing::TestParamInfo<CasoPosicao>& caso) { return std::string(caso.param.nome); });

} // namespace
