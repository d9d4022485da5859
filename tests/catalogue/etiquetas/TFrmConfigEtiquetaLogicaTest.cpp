// The label designer's rules on a real database with the recording presenter: a new layout's
// values, the field writes, the checks, saving and cancelling, the preview's geometry and the
// test print against a network printer.

#include <gtest/gtest.h>

#include "catalogue/etiquetas/TFrmConfigEtiquetaLogica.h"
#include "tests/support/LabelDecoder.h"
#include "tests/support/SimulatedPrinter.h"
#include "tests/support/TestSessoes.h"

namespace {

class ConfigEtiquetaTeste : public TestSessoes
{
protected:
    void SetUp() override
    {
        // The session has to exist before Abrir. The name given here is the one the first test
        // expects in USUARIO_CRIACAO of both the layout and its field.
        usuario.IniciarSessao(1, QStringLiteral("MARIA SOUZA"), QStringLiteral("maria"));
        logica.Abrir();
    }

    // Returns the texts of every message recorded so far, then clears the recorder. Each check
    // therefore sees only the messages raised since the previous call, and a bare call simply
    // discards them.
    QStringList mensagens()
    {
        QStringList textos;
        for (const RecordingPresenter::Call& c : tela.messages())
            textos.append(c.text);
        tela.clear();
        return textos;
    }

    // A field with its name and position, written as the grid writes it.
    void campo(const QString& nome, int linha, int coluna, const QString& fonte = QStringLiteral("2"))
    {
        // InserirCampo has to accept before any value is written, and it refuses a seventh field.
        // An ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(logica.InserirCampo());
        logica.QryEtq_Campos->setValue(QStringLiteral("DESCRICAO"), nome);
        logica.QryEtq_Campos->setValue(QStringLiteral("LINHA"), linha);
        logica.QryEtq_Campos->setValue(QStringLiteral("COLUNA"), coluna);
        logica.QryEtq_Campos->setValue(QStringLiteral("FONTES"), fonte);
        // The write is also the moment CAMPO is taken from DESCRICAO: "DESCRIÇÃO" is stored as
        // DESCRICAO and "PREÇO" as PRC_VENDA.
        logica.GravarCampo();
    }

    // Members are built before SetUp runs, so Abrir acts on a logic object already bound to the
    // fixture's connection. Every value the tests read back with valor comes from that same
    // database.
    TFrmConfigEtiquetaLogica logica{dm.DBConexao};
};

TEST_F(ConfigEtiquetaTeste, NewLayoutGetsTheDefaultsAndTheUsersName)
{
    // A new layout opens on the settings page with the default values that are checked below.
    logica.bbNovoClick();
    EXPECT_EQ(logica.PaginaAtual(), TFrmConfigEtiquetaLogica::Pagina::Configuracoes);
    // Saving is refused while the layout has no field, so one field is written first.
    campo(QStringLiteral("DESCRIÇÃO"), 1, 2);
    ASSERT_TRUE(logica.BtnGravaEtqClick());
    EXPECT_EQ(mensagens(), QStringList({QStringLiteral("Configuração salva com sucesso!")}));
    EXPECT_EQ(logica.PaginaAtual(), TFrmConfigEtiquetaLogica::Pagina::Lista);
    // Every column is joined with '|' into one string, so a single comparison covers them all.
    // Decimal columns come back with four places, for example 50.0000.
    EXPECT_EQ(valor(QStringLiteral("select descricao || '|' || largura || '|' || altura || '|' || colunas || '|' || "
                                   "modelo || '|' || porta || '|' || backfeed || '|' || dpi || '|' || origem || '|' "
                                   "|| pag_codigo || '|' || usuario_criacao || '|' || ativo || '|' || observacoes "
                                   "from etiquetas")),
              QStringLiteral("Nova Etiqueta Elgin L42 Pro|50.0000|30.0000|1|etqZPLII|USB:Elgin L42 Pro|bfOn|dpi203|"
                             "TOPLEFT|pce850|MARIA SOUZA|SIM|Etiqueta configurada para impressora Elgin L42 Pro"));
    // The subquery's count being 1 shows that exactly one field row exists.
    EXPECT_EQ(valor(QStringLiteral("select campo || '|' || usuario_criacao || '|' || ativo || '|' || "
                                   "(select count(*) from etiqueta_campos) from etiqueta_campos")),
              QStringLiteral("DESCRICAO|MARIA SOUZA|SIM|1"));
}

TEST_F(ConfigEtiquetaTeste, SeventhFieldIsRefusedAndCampoFollowsTheNameAtEveryWrite)
{
    logica.bbNovoClick();
    campo(QStringLiteral("PREÇO"), 0, 0);
    EXPECT_EQ(valor(QStringLiteral("select campo from etiqueta_campos")), QStringLiteral("PRC_VENDA"));
    // Renamed: CAMPO changes at the next write.
    logica.QryEtq_Campos->edit();
    logica.QryEtq_Campos->setValue(QStringLiteral("DESCRICAO"), QStringLiteral("CÓDIGO DE BARRA"));
    logica.GravarCampo();
    EXPECT_EQ(valor(QStringLiteral("select campo from etiqueta_campos")), QStringLiteral("CODIGO_BARRA"));
    // An unlisted or differently written name leaves CAMPO as it was.
    logica.QryEtq_Campos->edit();
    // Only the listed spellings map to a column. A lowercase name matches none of them, so CAMPO
    // keeps CODIGO_BARRA.
    logica.QryEtq_Campos->setValue(QStringLiteral("DESCRICAO"), QStringLiteral("preço"));
    logica.GravarCampo();
    EXPECT_EQ(valor(QStringLiteral("select campo from etiqueta_campos")), QStringLiteral("CODIGO_BARRA"));
    // Five more fields bring the total to six. Repeating the same name is accepted.
    for (int i = 0; i < 5; ++i)
        campo(QStringLiteral("GRUPO"), i, 1);
    // Drops the messages of the writes, so the refusal's text is the only one checked.
    tela.clear();
    EXPECT_FALSE(logica.InserirCampo());
    EXPECT_EQ(mensagens(), QStringList({QStringLiteral("Máximo de 6 campos por etiqueta!")}));
    // The refused seventh field leaves no row behind.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from etiqueta_campos")), QStringLiteral("6"));
}

TEST_F(ConfigEtiquetaTeste, ChecksComeInTheirOrderAndCancelDiscardsTheLayoutAndTheField)
{
    logica.bbNovoClick();
    logica.QryEtiqueta->setValue(QStringLiteral("LARGURA"), 0);
    // Each save stops at the first check that fails, so three failing saves yield three messages
    // in order: first the zero width, then, with width 40, the missing field, then the negative
    // row.
    EXPECT_FALSE(logica.BtnGravaEtqClick());
    logica.QryEtiqueta->setValue(QStringLiteral("LARGURA"), 40);
    EXPECT_FALSE(logica.BtnGravaEtqClick());
    // LINHA -1 is the only fault left once a width and a field exist.
    campo(QStringLiteral("DESCRIÇÃO"), -1, 0);
    EXPECT_FALSE(logica.BtnGravaEtqClick());
    EXPECT_EQ(mensagens(), QStringList({QStringLiteral("Dimensões da etiqueta devem ser maiores que zero."),
                                        QStringLiteral("Configure pelo menos um campo para a etiqueta."),
                                        QStringLiteral("Posições dos campos devem ser positivas.")}));

    // Cancelling an edit drops the changed layout and the field being typed.
    logica.bbAlterarClick();
    // A new field writes the layout first; the layout is then changed again.
    ASSERT_TRUE(logica.InserirCampo());
    // The field insert wrote the layout, so the layout must be put into edit again before it can
    // be changed.
    logica.QryEtiqueta->edit();
    logica.QryEtiqueta->setValue(QStringLiteral("DESCRICAO"), QStringLiteral("NÃO GRAVAR"));
    logica.QryEtq_Campos->setValue(QStringLiteral("DESCRICAO"), QStringLiteral("GRUPO"));
    logica.btnCancelarClick();
    EXPECT_EQ(logica.PaginaAtual(), TFrmConfigEtiquetaLogica::Pagina::Lista);
    // The stored description is still the default from bbNovoClick, so the "NÃO GRAVAR" change was
    // dropped.
    EXPECT_EQ(valor(QStringLiteral("select descricao from etiquetas")), QStringLiteral("Nova Etiqueta Elgin L42 Pro"));
    // The one remaining row is the field written earlier with LINHA -1. The GRUPO field being
    // typed was never written.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from etiqueta_campos")), QStringLiteral("1"));
}

// GeometriaPreview is a plain function of the layout and its fields, so no database or session is
// needed.
TEST(ConfigEtiquetaPreview, PanelsAndElementsFollowTheLayout)
{
    TLayoutEtiqueta l;
    l.largura = 40;
    l.altura = 25;
    l.esquerda = 4;
    l.topo = 2;
    l.barraAltura = 8;
    l.barraLargura = 5;
    const QList<TCampoLayout> campos{
        {QStringLiteral("DESCRIÇÃO"), 1, 2, QStringLiteral("2")}, {QStringLiteral("PREÇO"), 4, 2, QStringLiteral("3")},
        {QStringLiteral("GRUPO"), 5, 2, QStringLiteral("1")},     {QStringLiteral("UNIDADE"), 6, 2, QStringLiteral("1")},
        {QStringLiteral("REFERÊNCIA"), 7, 2, QStringLiteral("1")}, {QStringLiteral("CÓDIGO"), 8, 2, QStringLiteral("1")},
    };
    struct Caso
    {
        int colunas;
        QList<int> esquerdas;
    };
    // Each panel 120 wide; the next starts ESQUERDA after the previous one's end.
    const Caso casos[] = {{1, {4}}, {2, {4, 128}}, {3, {4, 128, 252}}, {4, {4}}};
    for (const Caso& c : casos) {
        l.colunas = c.colunas;
        const QList<TPainelPreview> p = GeometriaPreview(l, campos);
        // Streaming the column count labels any failure with its case.
        ASSERT_EQ(p.size(), c.esquerdas.size()) << c.colunas;
        for (int k = 0; k < p.size(); ++k) {
            EXPECT_EQ(p[k].esquerda, c.esquerdas[k]);
            EXPECT_EQ(p[k].largura, 120);
            EXPECT_EQ(p[k].altura, 25);
            EXPECT_EQ(p[k].topo, 2);
            // The sixth field, a text, is not drawn.
            ASSERT_EQ(p[k].elementos.size(), 5);
            // The expected values are five times the field's numbers: COLUNA 2 gives 10, LINHA 4
            // gives 20, and font "3" gives 15.
            EXPECT_EQ(p[k].elementos[1].esquerda, 10);
            EXPECT_EQ(p[k].elementos[1].topo, 20);
            EXPECT_EQ(p[k].elementos[1].tamanhoFonte, 15);
            EXPECT_EQ(p[k].elementos[1].texto, QStringLiteral("PREÇO"));
        }
    }
    // The barcode is drawn at any position, the sixth too.
    QList<TCampoLayout> comBarra = campos;
    // A barcode takes no font, so an empty one is given.
    comBarra[5] = {QStringLiteral("CÓDIGO DE BARRA"), 10, 3, QString()};
    l.colunas = 1;
    // The barcode replaced the sixth field, so it is the panel's last element.
    const TElementoPreview b = GeometriaPreview(l, comBarra)[0].elementos.last();
    EXPECT_TRUE(b.barra);
    // Same factor of five: COLUNA 3 gives 15 and LINHA 10 gives 50.
    EXPECT_EQ(b.esquerda, 15);
    EXPECT_EQ(b.topo, 50);
    // Width 200 is BARRA_LARGURA 5 × 40, and height 40 is BARRA_ALTURA 8 × 5.
    EXPECT_EQ(b.largura, 200);
    EXPECT_EQ(b.altura, 40);
}

// The layout's port is shared by every terminal: saved only when it names a device, the data
// root's printer folder or a printer; a user's file and a way out with ".." are refused and
// the layout keeps its stored port.
TEST_F(ConfigEtiquetaTeste, RegistroInteiroPortaDoLayoutSoDispositivoOuPastaDeImpressoras)
{
    logica.bbNovoClick();
    campo(QStringLiteral("DESCRIÇÃO"), 1, 2);
    // A stored layout is needed so that each case edits a saved row and has a port to fall back
    // to.
    ASSERT_TRUE(logica.BtnGravaEtqClick());
    // Discards the success message of the first save.
    mensagens();
    const QString impressoras = raiz.file(QStringLiteral("Impressoras"));
    struct Caso
    {
        QString porta;
        bool aceita;
    };
    const Caso casos[] = {
        {QStringLiteral("/home/maria/etiquetas.txt"), false},
        {impressoras + QStringLiteral("/../config.ini"), false},
        {QStringLiteral("../etiquetas.txt"), false},
        {QStringLiteral("/dev/null"), true},
        {impressoras + QStringLiteral("/gondola.prn"), true},
        {QStringLiteral("TCP:192.168.0.100:9100"), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porta.toStdString());
        const QString antes = valor(QStringLiteral("SELECT PORTA FROM ETIQUETAS"));
        logica.bbAlterarClick();
        logica.QryEtiqueta->setValue(QStringLiteral("PORTA"), c.porta);
        EXPECT_EQ(logica.BtnGravaEtqClick(), c.aceita);
        const QStringList ditas = mensagens();
        // An accepted save yields its success message and a refused one yields its refusal, so
        // both give exactly one.
        ASSERT_EQ(ditas.size(), 1);
        if (c.aceita) {
            EXPECT_EQ(valor(QStringLiteral("SELECT PORTA FROM ETIQUETAS")), c.porta);
            // An accepted port stays stored, so the next case's antes reads it.
            continue;
        }
        EXPECT_TRUE(ditas.first().contains(QStringLiteral("não é um dispositivo"))) << ditas.first().toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT PORTA FROM ETIQUETAS")), antes);
        // Cancelling leaves the refused edit, so the next bbAlterarClick starts from the stored
        // row.
        logica.btnCancelarClick();
    }
}

class ImpressaoTesteEtiqueta : public ConfigEtiquetaTeste
{
protected:
    // A 30 mm layout, three columns, a description, a price and the barcode.
    void layout(const QString& fonte = QStringLiteral("2"))
    {
        logica.bbNovoClick();
        logica.QryEtiqueta->setValue(QStringLiteral("LARGURA"), 30);
        logica.QryEtiqueta->setValue(QStringLiteral("COLUNAS"), 3);
        campo(QStringLiteral("DESCRIÇÃO"), 2, 3, fonte);
        campo(QStringLiteral("PREÇO"), 6, 3, fonte);
        campo(QStringLiteral("CÓDIGO DE BARRA"), 10, 4, fonte);
        ASSERT_TRUE(logica.BtnGravaEtqClick());
        // Drops the save message so the print's message is checked alone.
        tela.clear();
    }
    TConfigImpressoraEtq config(const QString& modelo)
    {
        // The remaining four values are the same defaults the first test finds in a new layout.
        // Only the model and the simulated printer's port change.
        return {modelo, impressora.portText(), QStringLiteral("dpi203"), QStringLiteral("bfOn"),
                QStringLiteral("TOPLEFT"), QStringLiteral("pce850")};
    }
    SimulatedPrinter impressora;
};

TEST_F(ImpressaoTesteEtiqueta, ElementsLieAtTheirPlacesPerPanelWithValidSamplesAndTheFontRule)
{
    layout(QStringLiteral("A"));
    struct Caso
    {
        const char* modelo;
        LabelDecoder::Language leitor;
        // ZPL II keeps font A in the second and third panels, while PPLB and PPLA get font "2"
        // there.
        const char* fonteB; // TEXTOB's font
    };
    const Caso casos[] = {{"etqZPLII", LabelDecoder::Language::Zpl, "A"},
                          {"etqPplb", LabelDecoder::Language::Pplb, "2"},
                          {"etqPpla", LabelDecoder::Language::Ppla, "2"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        // Two copies are asked for and must come back as a copy count on one decoded label.
        ASSERT_TRUE(logica.ImprimirTeste(QStringLiteral("2"), config(QString::fromLatin1(c.modelo))));
        EXPECT_EQ(mensagens(), QStringList({QStringLiteral("Etiqueta impressa com sucesso!")}));
        // The new layout's labels are 30 mm high.
        const QList<DecodedLabel> e = LabelDecoder(c.leitor, 203, 30).decode(impressora.waitForJob());
        ASSERT_EQ(e.size(), 1);
        EXPECT_EQ(e[0].copies, 2);
        // Nine elements are three panels × three fields: in each panel the text is at 3k, the
        // price at 3k+1 and the barcode at 3k+2.
        ASSERT_EQ(e[0].elements.size(), 9);
        for (int k = 0; k < 3; ++k) {
            const DecodedElement& t = e[0].elements[3 * k];
            const DecodedElement& b = e[0].elements[3 * k + 2];
            // X is panel k × LARGURA 30 plus COLUNA 3 mm, so the third panel's text lies at 63 mm.
            EXPECT_EQ(t.x, millimetresToDots(k * 30 + 3, 203));
            if (c.leitor != LabelDecoder::Language::Ppla) {
                EXPECT_EQ(t.y, millimetresToDots(2, 203));
            } else if (k == 0) {
                EXPECT_EQ(t.y, -1) << "font A is not resident: its height, so its top, is unknown";
            } else {
                EXPECT_NEAR(t.y, millimetresToDots(2, 203), 1);
            }
            EXPECT_EQ(t.font, k == 0 ? QStringLiteral("A") : QString::fromLatin1(c.fonteB));
            EXPECT_EQ(b.kind, DecodedElement::Kind::Ean13);
            EXPECT_EQ(b.x, millimetresToDots(k * 30 + 4, 203));
            // The first panel's sample differs from the other two only in its last digit.
            EXPECT_EQ(b.data, k == 0 ? QByteArray("978854310593") : QByteArray("978854310594"));
        }
    }
}

TEST_F(ImpressaoTesteEtiqueta, BadCopiesSendNothingAndARefusedPortGivesBothMessages)
{
    layout();
    // A zero and a non-number give the same refusal.
    for (const char* copias : {"0", "abc"}) {
        EXPECT_FALSE(logica.ImprimirTeste(QString::fromLatin1(copias), config(QStringLiteral("etqZPLII"))));
        EXPECT_EQ(mensagens(), QStringList({QStringLiteral("Número de cópias inválido.")}));
    }
    // No connection was ever opened, so neither refused count sent anything.
    EXPECT_EQ(impressora.connectionCount(), 0);

    TConfigImpressoraEtq c = config(QStringLiteral("etqZPLII"));
    QStringList m;

    // A refused port: both messages.
    impressora.refuse();
    EXPECT_FALSE(logica.ImprimirTeste(QStringLiteral("1"), c));
    m = mensagens();
    ASSERT_EQ(m.size(), 2);
    // The activation error comes first and the print error second, both carrying the connection
    // failure.
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Erro ao ativar impressora: Falha ao"))) << m[0].toStdString();
    EXPECT_TRUE(m[1].startsWith(QStringLiteral("Erro ao imprimir etiqueta: Falha ao"))) << m[1].toStdString();
}

} // namespace
