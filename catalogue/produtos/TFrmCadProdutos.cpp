/*
 * Product register window built over QryCadastro, the session company's products. The constructor
 * lays out identification, photo, price chain, stock, parameters and five detail tabs, and wires
 * editors to the price calculations, the NCM lookup and the IBS/CBS reform tab. btnSalvarClick
 * checks the reference, then wraps the base save in a transaction it may start itself; the
 * overrides ValidarCampos, AntesDeSalvar, Gravar and DepoisDeSalvar hook into that save, and
 * DepoisDeSalvar mirrors the GTIN into the first barcode row before the commit. Importar runs the
 * same window as a modal dialog saved by btnConfirmarImportacaoClick. Photo paths live in
 * CAD_PRODUTOS_FOTOS, apart from the product row.
 */
#include "catalogue/produtos/TFrmCadProdutos.h"

#include <exception>
#include <memory>
#include <random>

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QPixmap>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include "core/TClassificacaoErro.h"
#include "catalogue/cadastro/TCampoData.h"
#include "catalogue/cadastro/TCampoLista.h"
#include "catalogue/cadastro/TCampoMarcador.h"
#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/ncm/PesquisasFiscais.h"
#include "catalogue/produtos/TDadosFiscaisProduto.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "catalogue/produtos/CadeiaPrecos.h"
#include "catalogue/produtos/TFrmCadGrupos.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// A replaceable draw for GerarReferencia: DefinirSorteio stores a function here, and while one is
// set Sortear returns its values instead of random ones.
std::function<int()>& Sorteio()
{
    static std::function<int()> sorteio;
    return sorteio;
}

int Sortear()
{
    // Without a stored draw, a generator seeded once from random_device yields 0 to 999998, which
    // GerarReferencia shifts to REF100000 through REF1099998.
    if (Sorteio())
        return Sorteio()();
    static std::mt19937 gerador{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 999998)(gerador);
}

// Search settings for a group or subgroup picker over the given table, ordered by description and
// searched on it with tbComecaCom.
TConfigPesquisa PesquisaGrupo(const QString& ATabela)
{
    TConfigPesquisa p;
    p.Sql = QStringLiteral("SELECT * FROM ") + ATabela;
    p.Ordem = QStringLiteral("DESCRICAO");
    p.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), TTipoBusca::tbComecaCom, true, QString(), 300}};
    return p;
}

} // namespace

// An empty function brings back the random draw, since Sortear tests the stored function before
// calling it.
void TFrmCadProdutos::DefinirSorteio(std::function<int()> ASorteio)
{
    Sorteio() = std::move(ASorteio);
}

TFrmCadProdutos::TFrmCadProdutos(QWidget* AOwner) : TfrmBaseCadastro(AOwner)
{
    setObjectName(QStringLiteral("FrmCadProdutos"));
    setWindowTitle(QStringLiteral("Cadastro de Produtos"));
    // The LEFT JOIN lets the search text match the description, the reference or any of the
    // product's barcodes.
    QryCadastro->setSql(QStringLiteral(
        "SELECT PRO.* FROM CAD_PRODUTOS PRO LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO "
        "WHERE PRO.EMPRESA = :EMPRESA AND ((%1) OR (%2) OR (%3)) /*where*/")
                            .arg(CondicaoBuscaTexto(QStringLiteral("PRO.DESCRICAO"), QStringLiteral("PROCURAR")),
                                 CondicaoBuscaTexto(QStringLiteral("PRO.REFERENCIA"), QStringLiteral("PROCURAR")),
                                 CondicaoBuscaTexto(QStringLiteral("CB.COD_BARRAS"), QStringLiteral("PROCURAR"))));
    // EMPRESA is bound at every open from Empresa(), so a session without a company lists company
    // 0.
    QryCadastro->setBeforeOpen([this](EditBuffer& ABuffer) { ABuffer.param(QStringLiteral("EMPRESA")).setInteger(Empresa()); });
    DefinirColunasGrade({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 70},
                         {QStringLiteral("REFERENCIA"), QStringLiteral("Referência"), 100},
                         {QStringLiteral("CODIGO_BARRA"), QStringLiteral("Cód. Barras"), 120},
                         {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 300},
                         {QStringLiteral("PRC_VENDA"), QStringLiteral("Preço Venda"), 90},
                         {QStringLiteral("ESTOQUESALDO"), QStringLiteral("Estoque"), 80},
                         {QStringLiteral("LOCAL_ESTOQUE"), QStringLiteral("Localização"), 120}});

    QWidget* area = AreaCadastro();
    auto* layout = new QVBoxLayout(area);
    auto* topo = new QHBoxLayout;
    auto* dados = new QFormLayout;
    // Creates a text editor, names it and binds it to a column; AMaiusculas turns on upper-case
    // entry.
    const auto texto = [&](TCampoTexto*& ACampo, const char* ANome, const char* AColuna, bool AMaiusculas) {
        ACampo = new TCampoTexto(area);
        ACampo->setObjectName(QString::fromLatin1(ANome));
        ACampo->DefinirMaiusculas(AMaiusculas);
        ACampo->Ligar(QryCadastro, QString::fromLatin1(AColuna));
    };
    texto(edtCodigo, "edtCodigo", "CODIGO", false);
    // The code is shown but never typed.
    edtCodigo->setReadOnly(true);
    edtCodigo->setFocusPolicy(Qt::NoFocus);
    edtData = new TCampoData(area);
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->Ligar(QryCadastro, QStringLiteral("DATA"));
    texto(edtDescricao, "edtDescricao", "DESCRICAO", true);
    texto(edtUnidade, "edtUnidade", "UNIDADE", true);
    texto(edtReferencia, "edtReferencia", "REFERENCIA", true);
    dados->addRow(QStringLiteral("ID"), edtCodigo);
    dados->addRow(QStringLiteral("Data"), edtData);
    dados->addRow(QStringLiteral("Descrição"), edtDescricao);
    dados->addRow(QStringLiteral("UND"), edtUnidade);
    dados->addRow(QStringLiteral("Código Próprio"), edtReferencia);

    // Builds a group or subgroup picker: the editor looks the typed code up in ATabela to show its
    // DESCRICAO, searches with PesquisaGrupo, and gets a button on the same row that opens the
    // register (AbrirGrupo).
    const auto grupo = [&](TEditCodigoPesquisa*& AEdit, QPushButton*& ABotao, const char* ANome, const char* ABotaoNome,
                           const QString& ATabela, const char* AColuna, const QString& ARotulo) {
        AEdit = new TEditCodigoPesquisa(ConexaoDoPrograma(), area);
        AEdit->setObjectName(QString::fromLatin1(ANome));
        AEdit->DefinirBusca(QStringLiteral("SELECT * FROM %1 WHERE CODIGO=:CODIGO").arg(ATabela), QStringLiteral("DESCRICAO"));
        AEdit->DefinirPesquisa(PesquisaGrupo(ATabela));
        AEdit->Ligar(QryCadastro, QString::fromLatin1(AColuna));
        ABotao = new QPushButton(ARotulo, area);
        ABotao->setObjectName(QString::fromLatin1(ABotaoNome));
        ABotao->setAutoDefault(false);
        auto* linha = new QHBoxLayout;
        linha->addWidget(AEdit, 1);
        linha->addWidget(ABotao);
        dados->addRow(ARotulo, linha);
    };
    grupo(edtGrupo, btnGrupo, "edtGrupo", "btnGrupo", QStringLiteral("CAD_GRUPO"), "GRUPO", QStringLiteral("Grupo"));
    grupo(edtSubGrupo, btnSubGrupo, "edtSubGrupo", "btnSubGrupo", QStringLiteral("CAD_SUBGRUPO"), "SUBGRUPO",
          QStringLiteral("Sub-Grupo"));
    texto(edtGTIN, "edtGTIN", "CODIGO_BARRA", true);
    dados->addRow(QStringLiteral("GTIN (Código de Barras)"), edtGTIN);
    topo->addLayout(dados, 1);

    // The photo box only displays: the picture comes from CAD_PRODUTOS_FOTOS through CarregarFoto,
    // not from a bound column.
    auto* foto = new QGroupBox(QStringLiteral("Foto do Produto"), area);
    foto->setObjectName(QStringLiteral("gbFoto"));
    auto* lf = new QVBoxLayout(foto);
    imgFoto = new QLabel(foto);
    imgFoto->setObjectName(QStringLiteral("imgFoto"));
    imgFoto->setFixedSize(150, 150);
    imgFoto->setAlignment(Qt::AlignCenter);
    imgFoto->setFrameShape(QFrame::StyledPanel);
    btnColocarFoto = new QPushButton(QStringLiteral("colocar foto"), foto);
    btnColocarFoto->setObjectName(QStringLiteral("btnColocarFoto"));
    btnColocarFoto->setAutoDefault(false);
    btnLimparFoto = new QPushButton(QStringLiteral("limpar foto"), foto);
    btnLimparFoto->setObjectName(QStringLiteral("btnLimparFoto"));
    btnLimparFoto->setAutoDefault(false);
    lf->addWidget(imgFoto, 0, Qt::AlignHCenter);
    auto* botoesFoto = new QHBoxLayout;
    botoesFoto->addWidget(btnColocarFoto);
    botoesFoto->addWidget(btnLimparFoto);
    lf->addLayout(botoesFoto);
    topo->addWidget(foto, 0, Qt::AlignTop);
    layout->addLayout(topo);

    // Every number editor shows four decimals. It is parented to the layout's widget, so it lands
    // in the right group box or tab.
    const auto numero = [&](QFormLayout* ALayout, TCampoNumero*& ACampo, const char* ANome, const char* AColuna,
                            const QString& ARotulo) {
        ACampo = new TCampoNumero(ALayout->parentWidget());
        ACampo->setObjectName(QString::fromLatin1(ANome));
        ACampo->DefinirFormato(QStringLiteral("0.0000"));
        ACampo->Ligar(QryCadastro, QString::fromLatin1(AColuna));
        ALayout->addRow(ARotulo, ACampo);
    };
    // Check boxes store SIM when checked and NAO when not.
    const auto marcador = [&](TCampoMarcador*& ACampo, const char* ANome, const char* AColuna, const QString& ARotulo,
                              QWidget* APai) {
        ACampo = new TCampoMarcador(ARotulo, APai);
        ACampo->setObjectName(QString::fromLatin1(ANome));
        ACampo->DefinirValores(QStringLiteral("SIM"), QStringLiteral("NAO"));
        ACampo->Ligar(QryCadastro, QString::fromLatin1(AColuna));
    };
    auto* meio = new QHBoxLayout;
    // The price chain's five fields. Editing any of them recomputes the others through the
    // connections further down.
    auto* preco = new QGroupBox(QStringLiteral("Preço"), area);
    preco->setObjectName(QStringLiteral("gbPreco"));
    auto* lp = new QFormLayout(preco);
    numero(lp, edtPrcCompras, "edtPrcCompras", "PRC_COMPRAS", QStringLiteral("Preço de Compra"));
    numero(lp, edtMgCusto, "edtMgCusto", "MG_CUSTO", QStringLiteral("% Custo"));
    numero(lp, edtPrcCusto, "edtPrcCusto", "PRC_CUSTO", QStringLiteral("Preço de Custo"));
    numero(lp, edtMgLucro, "edtMgLucro", "MG_LUCRO", QStringLiteral("Lucro %:"));
    numero(lp, edtPrcVenda, "edtPrcVenda", "PRC_VENDA", QStringLiteral("Preço de Venda:"));
    meio->addWidget(preco);

    auto* estoque = new QGroupBox(QStringLiteral("Estoque"), area);
    estoque->setObjectName(QStringLiteral("gbEstoque"));
    auto* le = new QFormLayout(estoque);
    numero(le, edtEstoqueMinimo, "edtEstoqueMinimo", "ESTOQUEMINIMO", QStringLiteral("Estoque Mínimo"));
    numero(le, edtEstoqueMaximo, "edtEstoqueMaximo", "ESTOQUEMAXIMO", QStringLiteral("Estoque Máximo"));
    numero(le, edtEstoqueAtual, "edtEstoqueAtual", "ESTOQUESALDO", QStringLiteral("Estoque Atual"));
    // Kept by the stock movements alone.
    edtEstoqueAtual->setReadOnly(true);
    edtEstoqueAtual->setFocusPolicy(Qt::NoFocus);
    edtLocalEstoque = new TCampoTexto(estoque);
    edtLocalEstoque->setObjectName(QStringLiteral("edtLocalEstoque"));
    edtLocalEstoque->Ligar(QryCadastro, QStringLiteral("LOCAL_ESTOQUE"));
    le->addRow(QStringLiteral("Local Estoque"), edtLocalEstoque);
    meio->addWidget(estoque);

    auto* parametros = new QGroupBox(QStringLiteral("Parâmetros"), area);
    parametros->setObjectName(QStringLiteral("gbParametros"));
    auto* lpar = new QVBoxLayout(parametros);
    marcador(chkAtivo, "chkAtivo", "ATIVO", QStringLiteral("Ativo"), parametros);
    marcador(chkBalanca, "chkBalanca", "BALANCA", QStringLiteral("Balança"), parametros);
    lpar->addWidget(chkAtivo);
    lpar->addWidget(chkBalanca);
    lpar->addStretch(1);
    meio->addWidget(parametros);
    layout->addLayout(meio);

    // Five detail tabs. The PagePrincipal connection below brings Tributação to the front whenever
    // the edit page shows.
    pgDetalhes = new QTabWidget(area);
    pgDetalhes->setObjectName(QStringLiteral("pgDetalhes"));
    const auto pagina = [&](QWidget*& APagina, const char* ANome, const QString& ATitulo) {
        APagina = new QWidget(pgDetalhes);
        APagina->setObjectName(QString::fromLatin1(ANome));
        pgDetalhes->addTab(APagina, ATitulo);
    };
    pagina(TabTributacao, "TabTributacao", QStringLiteral("Tributação"));
    pagina(TabAliquotas, "TabAliquotas", QStringLiteral("Alíquotas"));
    pagina(TabOutrosDados, "TabOutrosDados", QStringLiteral("Outros Dados"));
    pagina(TabObservacoes, "TabObservacoes", QStringLiteral("Observações"));
    pagina(TabReforma, "TabReforma", QStringLiteral("Reforma Tributária"));
    layout->addWidget(pgDetalhes, 1);

    // "Tributação": the fiscal codes on the left, the tax situation lists on the right.
    auto* lt = new QHBoxLayout(TabTributacao);
    auto* codigos = new QFormLayout;
    auto* listas = new QFormLayout;
    lt->addLayout(codigos, 1);
    lt->addLayout(listas, 1);
    // The NCM editor looks the code up in CAD_NCM by CODIGO. Its Pesquisado signal drives NCMSaiu
    // and, through it, the reform tab.
    edtNCM = new TEditCodigoPesquisa(ConexaoDoPrograma(), TabTributacao);
    edtNCM->setObjectName(QStringLiteral("edtNCM"));
    edtNCM->DefinirBusca(QStringLiteral("SELECT * FROM CAD_NCM WHERE CODIGO=:CODIGO"), QStringLiteral("DESCRICAO"));
    edtNCM->DefinirPesquisa(PesquisaNCM());
    edtNCM->Ligar(QryCadastro, QStringLiteral("ID_NCM"));
    codigos->addRow(QStringLiteral("Tabela MCM"), edtNCM);
    edtCEST = new TEditCodigoPesquisa(ConexaoDoPrograma(), TabTributacao);
    edtCEST->setObjectName(QStringLiteral("edtCEST"));
    edtCEST->DefinirPesquisa(PesquisaCEST());
    edtCEST->Ligar(QryCadastro, QStringLiteral("ID_CEST"));
    codigos->addRow(QStringLiteral("CEST"), edtCEST);
    // Both CFOP editors accept and search outgoing CFOPs only (OPERACAO = 'S'), in lookup and in
    // search alike.
    const auto cfop = [&](TEditCodigoPesquisa*& AEdit, const char* ANome, const char* AColuna, const QString& ARotulo) {
        AEdit = new TEditCodigoPesquisa(ConexaoDoPrograma(), TabTributacao);
        AEdit->setObjectName(QString::fromLatin1(ANome));
        AEdit->DefinirBusca(QStringLiteral("SELECT * FROM CAD_CFOP WHERE OPERACAO = 'S' AND CODIGO=:CODIGO"),
                            QStringLiteral("DESCRICAO"));
        TConfigPesquisa p;
        p.Sql = QStringLiteral("SELECT * FROM CAD_CFOP");
        p.Filtro = QStringLiteral("OPERACAO = 'S'");
        p.Ordem = QStringLiteral("CODIGO");
        p.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("CFOP")},
                    {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), TTipoBusca::tbComecaCom, true, QString(), 420}};
        AEdit->DefinirPesquisa(p);
        AEdit->Ligar(QryCadastro, QString::fromLatin1(AColuna));
        AEdit->CaixaCodigo()->setPlaceholderText(QStringLiteral("Tecle F8"));
        codigos->addRow(ARotulo, AEdit);
    };
    cfop(edtCFOPDentro, "edtCFOPDentro", "CFOP_DENTRO_ESTADO", QStringLiteral("CFOP (dentro do estado)"));
    cfop(edtCFOPFora, "edtCFOPFora", "CFOP_FORA_ESTADO", QStringLiteral("CFOP (fora do estado)"));
    // Each list stores the row's integer ID in its column and shows "ID | DESCRICAO" once
    // CarregarListas fills it.
    const auto lista = [&](TCampoLista*& ALista, const char* ANome, const char* AColuna, const QString& ARotulo) {
        ALista = new TCampoLista(TabTributacao);
        ALista->setObjectName(QString::fromLatin1(ANome));
        // The long official names must not widen the window.
        ALista->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        ALista->setMinimumContentsLength(24);
        ALista->Ligar(QryCadastro, QString::fromLatin1(AColuna));
        listas->addRow(ARotulo, ALista);
    };
    lista(cbOrigem, "cbOrigem", "ID_CST_ORIGEM", QStringLiteral("Origem da Mercadoria (Tabela A)"));
    lista(cbCSTICMS, "cbCSTICMS", "ID_CST_ICMS", QStringLiteral("CST ICMS (Tabela B)"));
    lista(cbCSOSN, "cbCSOSN", "ID_CSOSN_ICMS", QStringLiteral("CSOSN  (Tabela B)"));
    lista(cbCSTIPI, "cbCSTIPI", "ID_CST_IPI", QStringLiteral("CST IPI"));
    lista(cbCSTPIS, "cbCSTPIS", "ID_CST_PIS", QStringLiteral("CST PIS"));
    lista(cbCSTCOFINS, "cbCSTCOFINS", "ID_CST_COFINS", QStringLiteral("CST COFINS"));

    auto* la = new QFormLayout(TabAliquotas);
    numero(la, edtAliqICMS, "edtAliqICMS", "ALIQ_ICMS", QStringLiteral("Alíquota ICMS (%)"));
    numero(la, edtAliqICMSFCP, "edtAliqICMSFCP", "ALIQ_ICMS_FCP", QStringLiteral("Alíquota FCP (%)"));
    numero(la, edtMVA, "edtMVA", "ALIQ_ICMS1", QStringLiteral("MVA (%)"));
    numero(la, edtRedBCICMS, "edtRedBCICMS", "REDBC_ICMS", QStringLiteral("Redução BC ICMS (%)"));
    numero(la, edtAliqIPI, "edtAliqIPI", "ALIQ_IPI", QStringLiteral("Alíquota IPI (%)"));
    numero(la, edtAliqPIS, "edtAliqPIS", "ALIQ_PIS", QStringLiteral("Alíquota PIS (%)"));
    numero(la, edtAliqCOFINS, "edtAliqCOFINS", "ALIQ_COFINS", QStringLiteral("Alíquota COFINS (%)"));

    auto* lo = new QHBoxLayout(TabOutrosDados);
    auto* outrosValores = new QFormLayout;
    auto* outrosMarcadores = new QVBoxLayout;
    lo->addLayout(outrosValores, 1);
    lo->addLayout(outrosMarcadores, 1);
    numero(outrosValores, edtQtdFracao, "edtQtdFracao", "QTD_FRACAO", QStringLiteral("Qtd. Fração"));
    numero(outrosValores, edtPercFrete, "edtPercFrete", "PERC_FRETE", QStringLiteral("% Frete"));
    numero(outrosValores, edtPeso, "edtPeso", "PESO", QStringLiteral("Peso Bruto"));
    numero(outrosValores, edtPesoLiquido, "edtPesoLiquido", "PESO_LIQUIDO", QStringLiteral("Peso Líquido"));
    numero(outrosValores, edtPromocaoDesconto, "edtPromocaoDesconto", "PROMOCAODESCONTO", QStringLiteral("Desconto Promoção (%)"));
    marcador(chkControlaEstoque, "chkControlaEstoque", "CONTROLA_ESTOQUE", QStringLiteral("Controla Estoque"), TabOutrosDados);
    marcador(chkEstoqueNegativo, "chkEstoqueNegativo", "PERMITE_ESTOQUE_NEGATIVO", QStringLiteral("Permite Estoque Negativo"),
             TabOutrosDados);
    marcador(chkEtiqueta, "chkEtiqueta", "ETQ", QStringLiteral("Imprimir Etiqueta"), TabOutrosDados);
    marcador(chkPromocao, "chkPromocao", "PROMOCAO", QStringLiteral("Promoção"), TabOutrosDados);
    for (QWidget* m : std::initializer_list<QWidget*>{chkControlaEstoque, chkEstoqueNegativo, chkEtiqueta, chkPromocao})
        outrosMarcadores->addWidget(m);
    outrosMarcadores->addStretch(1);

    // "Reforma Tributária": the product's own IBS/CBS settings, or those of its NCM.
    auto* lr = new QVBoxLayout(TabReforma);
    // REFORMA_PERSONALIZADA decides whether the fields below hold the product's own values
    // (editable) or a copy of its NCM's settings (read-only, refilled by PreencherReforma).
    marcador(chkReformaPersonalizada, "chkReformaPersonalizada", "REFORMA_PERSONALIZADA",
             QStringLiteral("Personalizar configuração deste produto"), TabReforma);
    lr->addWidget(chkReformaPersonalizada);
    auto* reforma = new QFormLayout;
    lr->addLayout(reforma);
    // Holds the CAD_CST_IBS_CBS ID; its items show cClassTrib and its description, so it allows a
    // wider text than the other lists.
    cbCSTIBSCBS = new TCampoLista(TabReforma);
    cbCSTIBSCBS->setObjectName(QStringLiteral("cbCSTIBSCBS"));
    cbCSTIBSCBS->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbCSTIBSCBS->setMinimumContentsLength(40);
    cbCSTIBSCBS->Ligar(QryCadastro, QStringLiteral("CUSTOM_ID_CST_IBS_CBS"));
    reforma->addRow(QStringLiteral("CST IBS/CBS:"), cbCSTIBSCBS);
    // These four rate editors are the ones EdicoesReforma returns, so they share the reform's
    // enabling and colours.
    numero(reforma, edtAliqIBSUF, "edtAliqIBSUF", "CUSTOM_ALIQ_IBS_UF", QStringLiteral("Alíquota IBS UF (%):"));
    numero(reforma, edtAliqIBSMun, "edtAliqIBSMun", "CUSTOM_ALIQ_IBS_MUN", QStringLiteral("Alíquota IBS Município (%):"));
    numero(reforma, edtAliqCBS, "edtAliqCBS", "CUSTOM_ALIQ_CBS", QStringLiteral("Alíquota CBS (%):"));
    numero(reforma, edtAliqIS, "edtAliqIS", "CUSTOM_ALIQ_IS", QStringLiteral("Alíquota IS (%):"));
    edtCClassTrib = new TCampoTexto(TabReforma);
    edtCClassTrib->setObjectName(QStringLiteral("edtCClassTrib"));
    edtCClassTrib->Ligar(QryCadastro, QStringLiteral("CUSTOM_CCLASS_TRIB"));
    reforma->addRow(QStringLiteral("Classificação Tributária:"), edtCClassTrib);
    // Reports what ConsultarReformaNCM found for the current NCM: the official situation in green,
    // or the default notice in blue.
    lblReformaInfo = new QLabel(TabReforma);
    lblReformaInfo->setObjectName(QStringLiteral("lblReformaInfo"));
    lblReformaInfo->setWordWrap(true);
    lr->addWidget(lblReformaInfo);
    lr->addStretch(1);

    // Shown only by Importar, where Confirmar and Cancelar take the place of the base save and
    // cancel buttons.
    pnBotoesImportar = new QWidget(this);
    pnBotoesImportar->setObjectName(QStringLiteral("pnBotoesImportar"));
    auto* importar = new QHBoxLayout(pnBotoesImportar);
    lblImportando = new QLabel(QStringLiteral("(Importando XML de NF-e)"), pnBotoesImportar);
    lblImportando->setObjectName(QStringLiteral("lblImportando"));
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), pnBotoesImportar);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->setAutoDefault(false);
    btnCancelarImportacao = new QPushButton(QStringLiteral("Cancelar"), pnBotoesImportar);
    btnCancelarImportacao->setObjectName(QStringLiteral("btnCancelarImportacao"));
    btnCancelarImportacao->setAutoDefault(false);
    importar->addWidget(lblImportando, 1);
    importar->addWidget(btnConfirmar);
    importar->addWidget(btnCancelarImportacao);
    // Placed at the bottom of the window's own box layout when there is one, else under the edit
    // area.
    if (auto* principal = qobject_cast<QBoxLayout*>(this->layout()))
        principal->addWidget(pnBotoesImportar);
    else
        layout->addWidget(pnBotoesImportar);
    pnBotoesImportar->hide();
    connect(btnConfirmar, &QPushButton::clicked, this, &TFrmCadProdutos::btnConfirmarImportacaoClick);
    connect(btnCancelarImportacao, &QPushButton::clicked, this, &TFrmCadProdutos::btnCancelarImportacaoClick);

    // Price chain. Purchase price or cost margin recompute cost, then sale price; cost recomputes
    // the cost margin, then sale price; profit margin recomputes the sale price; sale price
    // recomputes the profit margin. Each step goes through Calcular, so it acts only while
    // editing.
    connect(edtPrcCompras, &QLineEdit::editingFinished, this, [this] { RecalcularPrecos(); });
    connect(edtMgCusto, &QLineEdit::editingFinished, this, [this] { RecalcularPrecos(); });
    connect(edtPrcCusto, &QLineEdit::editingFinished, this, [this] {
        CalcularMargemCusto();
        CalcularPrecoVenda();
    });
    connect(edtMgLucro, &QLineEdit::editingFinished, this, [this] { CalcularPrecoVenda(); });
    connect(edtPrcVenda, &QLineEdit::editingFinished, this, [this] { CalcularMargemLucro(); });
    connect(btnGrupo, &QPushButton::clicked, this, &TFrmCadProdutos::btnGrupoClick);
    connect(btnSubGrupo, &QPushButton::clicked, this, &TFrmCadProdutos::btnSubGrupoClick);
    // Runs after the NCM editor has looked its code up, which also happens when the record or
    // state changes.
    connect(edtNCM, &TEditCodigoPesquisa::Pesquisado, this, [this] { NCMSaiu(); });
    connect(btnColocarFoto, &QPushButton::clicked, this, &TFrmCadProdutos::btnColocarFotoClick);
    connect(btnLimparFoto, &QPushButton::clicked, this, &TFrmCadProdutos::btnLimparFotoClick);
    // Showing the edit tab selects "Tributação".
    connect(PagePrincipal, &QStackedWidget::currentChanged, this, [this] {
        if (PagePrincipal->currentWidget() == TabCadastro)
            pgDetalhes->setCurrentWidget(TabTributacao);
    });

    // Fills the situation lists and FCClassTribAtivos, which PreencherReforma reads for the
    // cClassTrib.
    CarregarListas();
    // The reform's enabling follows the check box after every editor has shown the record (these
    // connections come after the editors' own, so they run last).
    connect(QryCadastro, &EditBuffer::stateChanged, this, [this] { AplicarPersonalizacao(); });
    connect(QryCadastro, &EditBuffer::currentChanged, this, [this] { AplicarPersonalizacao(); });
    connect(QryCadastro, &EditBuffer::fieldChanged, this, [this](const QString& AColuna) {
        if (AColuna.startsWith(QStringLiteral("CUSTOM_"), Qt::CaseInsensitive) ||
            AColuna.compare(QStringLiteral("REFORMA_PERSONALIZADA"), Qt::CaseInsensitive) == 0)
            AplicarPersonalizacao();
    });
    // Finishing an edit in a reform field applies the read-only state and colours again.
    for (TCampoNumero* e : EdicoesReforma())
        connect(e, &QLineEdit::editingFinished, this, [this] { AplicarPersonalizacao(); });
    connect(edtCClassTrib, &QLineEdit::editingFinished, this, [this] { AplicarPersonalizacao(); });
    connect(chkReformaPersonalizada, &QCheckBox::clicked, this, [this] { chkReformaPersonalizadaClick(); });
    // Once the list opens on a record, the reform fields are brought in line with the product and
    // its NCM.
    connect(QryCadastro, &EditBuffer::opened, this, [this] { ReformaDepoisDeAbrir(); });
    // Sets the starting state before any record is open: nothing is editing yet, so the reform
    // fields are read-only.
    AplicarPersonalizacao();
}

TFrmCadProdutos::~TFrmCadProdutos()
{
    // Editors losing the focus while the window goes away must not reach its released parts.
    for (QObject* editor : std::initializer_list<QObject*>{edtPrcCompras, edtMgCusto, edtPrcCusto, edtMgLucro, edtPrcVenda, edtNCM,
                                                           edtAliqIBSUF, edtAliqIBSMun, edtAliqCBS, edtAliqIS, edtCClassTrib,
                                                           QryCadastro})
        disconnect(editor, nullptr, this, nullptr);
}

// 0 when there is no company session. The value scopes the list, the new rows and
// GerarReferencia's uniqueness check.
int TFrmCadProdutos::Empresa() const
{
    return SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
}

void TFrmCadProdutos::ConfigurarCamposTabela()
{
    FTabelaPrincipal = QStringLiteral("CAD_PRODUTOS");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("DESCRICAO");
    FCampoStatus = QStringLiteral("ATIVO");
    // The code comes from the database and the balance from the stock movements: the window
    // shows both and writes neither.
    QryCadastro->setKeptColumns({QStringLiteral("CODIGO"), QStringLiteral("ESTOQUESALDO")});
    // The stock trigger stamps the movement dates and the last user at every sale and purchase,
    // and adding labels clears the label flag: another terminal's sale is no change to refuse.
    QryCadastro->setProgramColumns({QStringLiteral("DT_ULT_MOVIMENTACAO"), QStringLiteral("USUARIO_ULT_ALTERACAO"),
                                    QStringLiteral("DT_ULTIMA_VENDA"), QStringLiteral("DT_ULTIMA_COMPRA"),
                                    QStringLiteral("ETQ")});
}

// Defaults of a new product: the session's company, today's date and the current time, unit UN,
// and type PRODUTO, which makes ValidarCampos demand the NCM and the fiscal data. Prices, stock
// and rates are zero and one unit per fraction. The product is active and stock-controlled, with
// negative stock allowed. The reform is not personalised and the custom rates are zero.
void TFrmCadProdutos::QryCadastroNewRecord()
{
    const auto v = [this](const char* AColuna, const QVariant& AValor) { QryCadastro->setValue(QString::fromLatin1(AColuna), AValor); };
    v("EMPRESA", Empresa());
    v("DATA", Clock::today());
    v("HORAS", Clock::now().time());
    v("UNIDADE", QStringLiteral("UN"));
    v("TIPO", QStringLiteral("PRODUTO"));
    for (const char* c : {"PRC_COMPRAS", "MG_CUSTO", "PRC_CUSTO", "MG_LUCRO", "PRC_VENDA", "ESTOQUEMINIMO", "ESTOQUEMAXIMO",
                          "PROMOCAODESCONTO", "PERC_FRETE", "PESO", "PESO_LIQUIDO", "ID_CST_ORIGEM", "ALIQ_ICMS",
                          "ALIQ_ICMS_FCP", "ALIQ_IPI", "ALIQ_PIS", "ALIQ_COFINS"})
        v(c, 0);
    v("QTD_FRACAO", 1);
    v("ATIVO", QStringLiteral("SIM"));
    v("BALANCA", QStringLiteral("NAO"));
    v("ETQ", QStringLiteral("SIM"));
    v("PROMOCAO", QStringLiteral("NAO"));
    v("CONTROLA_ESTOQUE", QStringLiteral("SIM"));
    v("PERMITE_ESTOQUE_NEGATIVO", QStringLiteral("SIM"));
    v("REFORMA_PERSONALIZADA", QStringLiteral("NAO"));
    for (const char* c : {"CUSTOM_ALIQ_IBS_UF", "CUSTOM_ALIQ_IBS_MUN", "CUSTOM_ALIQ_CBS", "CUSTOM_ALIQ_IS"})
        v(c, 0);
}

// Draws REF plus a number until the session company has no product with that reference. With
// Sortear returning 5, the candidate is REF100005. The single query is reused and closed after
// each count.
QString TFrmCadProdutos::GerarReferencia() const
{
    Query existe(ConexaoDoPrograma(), QStringLiteral("SELECT COUNT(*) AS EXISTE FROM CAD_PRODUTOS WHERE EMPRESA = :EMPRESA "
                                                     "AND REFERENCIA = :REFERENCIA"));
    for (;;) {
        const QString candidata = QStringLiteral("REF") + QString::number(Sortear() + 100000);
        existe.param(QStringLiteral("EMPRESA")).setInteger(Empresa());
        existe.param(QStringLiteral("REFERENCIA")).setString(candidata);
        existe.open();
        const int n = existe.field(QStringLiteral("EXISTE")).asInteger();
        existe.close();
        if (n == 0)
            return candidata;
    }
}

// The reference and photo are set only when the base actually entered insert. CarregarFoto then
// clears the picture left by the previous record, since the new row has no photo row.
void TFrmCadProdutos::btnNovoClick()
{
    TfrmBaseCadastro::btnNovoClick();
    if (QryCadastro->state() != EditBuffer::State::Insert)
        return;
    QryCadastro->setValue(QStringLiteral("REFERENCIA"), GerarReferencia());
    CarregarFoto();
    edtDescricao->setFocus();
}

// Returns true to let the save go on. That also holds when the reference is blank (ValidarCampos
// refuses it) and when the check itself fails, after the error is shown.
bool TFrmCadProdutos::VerificarReferenciaDuplicada()
{
    const QString referencia = QryCadastro->field(QStringLiteral("REFERENCIA")).asString().trimmed();
    if (referencia.isEmpty())
        return true;
    try {
        // An edit that keeps the stored reference is no new claim on it: an older product that
        // shares its reference with another saves as it is.
        if (QryCadastro->state() == EditBuffer::State::Edit) {
            Query gravada(ConexaoDoPrograma(), QStringLiteral("SELECT REFERENCIA FROM CAD_PRODUTOS WHERE CODIGO = :CODIGO"));
            gravada.param(QStringLiteral("CODIGO")).setInteger(QryCadastro->field(QStringLiteral("CODIGO")).asInteger());
            gravada.open();
            if (!gravada.isEmpty() && gravada.field(0).asString().trimmed() == referencia)
                return true;
        }
        // The row's own code is excluded. The first other product with that reference, of any
        // company, ordered by code, is named in the message.
        Query q(ConexaoDoPrograma(),
                QStringLiteral("SELECT FIRST 1 CODIGO, DESCRICAO FROM CAD_PRODUTOS WHERE REFERENCIA = :REFERENCIA "
                               "AND CODIGO <> :CODIGO ORDER BY CODIGO"));
        q.param(QStringLiteral("REFERENCIA")).setString(referencia);
        q.param(QStringLiteral("CODIGO")).setInteger(QryCadastro->field(QStringLiteral("CODIGO")).asInteger());
        q.open();
        if (q.isEmpty())
            return true;
        const QString texto = QStringLiteral("REFERÊNCIA já cadastrada!\r\rCódigo: %1\rDescrição: %2")
                                  .arg(q.field(QStringLiteral("CODIGO")).asString(), q.field(QStringLiteral("DESCRICAO")).asString());
        q.close();
        MessagePresenter::current().showStandardBox(StandardBox::Information, QStringLiteral("Cadastro de Produtos"), texto,
                                                    StandardButtons::Ok);
        return false;
    } catch (const std::exception& e) {
        ExibirMensagem(QStringLiteral("Erro ao verificar referência: ") + TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
        return true;
    }
}

// Called by ValidarCampos only for a non-empty barcode other than SEM GTIN. On a clash it names
// the other product and clears the form's barcode so it must be typed again, then refuses. A
// failed lookup is shown and lets the save go on.
bool TFrmCadProdutos::VerificarCodigoBarrasDuplicado()
{
    const QString barras = QryCadastro->field(QStringLiteral("CODIGO_BARRA")).asString().trimmed();
    try {
        Query q(ConexaoDoPrograma(),
                QStringLiteral("SELECT CODIGO, DESCRICAO FROM CAD_PRODUTOS WHERE CODIGO_BARRA = :CODIGO_BARRA AND CODIGO <> :CODIGO"));
        q.param(QStringLiteral("CODIGO_BARRA")).setString(barras);
        q.param(QStringLiteral("CODIGO")).setInteger(QryCadastro->field(QStringLiteral("CODIGO")).asInteger());
        q.open();
        if (q.isEmpty())
            return true;
        const QString texto = QStringLiteral("CÓDIGO DE BARRAS já cadastrado!\r\rCódigo: %1\rDescrição: %2")
                                  .arg(q.field(QStringLiteral("CODIGO")).asString(), q.field(QStringLiteral("DESCRICAO")).asString());
        q.close();
        MessagePresenter::current().showStandardBox(StandardBox::Warning, QString(), texto, StandardButtons::Ok);
        QryCadastro->setNull(QStringLiteral("CODIGO_BARRA"));
        return false;
    } catch (const std::exception& e) {
        ExibirMensagem(QStringLiteral("Erro ao verificar código de barras: ") + TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
        return true;
    }
}

// Checks in this order and stops at the first refusal, each shown as AVISO: reference,
// description, unit, non-negative cost and sale prices, then the stock limits when stock is
// controlled, the barcode, the NCM, and the fiscal data of goods.
bool TFrmCadProdutos::ValidarCampos()
{
    const auto texto = [this](const char* c) { return QryCadastro->field(QString::fromLatin1(c)).asString().trimmed(); };
    const auto valor = [this](const char* c) { return QryCadastro->field(QString::fromLatin1(c)).asCurrency(); };
    const auto recusar = [this](const QString& AMensagem) {
        ExibirMensagem(AMensagem, QStringLiteral("AVISO"));
        return false;
    };
    if (texto("REFERENCIA").isEmpty())
        return recusar(QStringLiteral("O campo REFERÊNCIA é obrigatório!"));
    if (texto("DESCRICAO").isEmpty())
        return recusar(QStringLiteral("O campo DESCRIÇÃO é obrigatório!"));
    if (texto("UNIDADE").isEmpty())
        return recusar(QStringLiteral("O campo UNIDADE é obrigatório!"));
    if (valor("PRC_CUSTO").isNegative())
        return recusar(QStringLiteral("O PREÇO DE CUSTO não pode ser negativo!"));
    if (valor("PRC_VENDA").isNegative())
        return recusar(QStringLiteral("O PREÇO DE VENDA não pode ser negativo!"));
    if (texto("CONTROLA_ESTOQUE") == QStringLiteral("SIM")) {
        // A maximum of 0 means none: minimum 10 with maximum 0 passes, and minimum 10 with maximum
        // 5 is refused.
        if (valor("ESTOQUEMAXIMO") > Currency() && valor("ESTOQUEMAXIMO") < valor("ESTOQUEMINIMO"))
            return recusar(QStringLiteral("O ESTOQUE MÍNIMO não pode ser maior que o ESTOQUE MÁXIMO!"));
        // A negative balance is refused only when negative stock is not allowed.
        if (texto("PERMITE_ESTOQUE_NEGATIVO") == QStringLiteral("NAO") && valor("ESTOQUESALDO").isNegative())
            return recusar(QStringLiteral("O ESTOQUE SALDO não pode ser negativo!"));
    }
    // 'SEM GTIN' marks goods without a barcode: many products share it.
    if (!texto("CODIGO_BARRA").isEmpty() && texto("CODIGO_BARRA").toUpper() != QStringLiteral("SEM GTIN") &&
        !VerificarCodigoBarrasDuplicado())
        return false;
    if (texto("TIPO") == QStringLiteral("PRODUTO") && texto("ID_NCM").isEmpty()) {
        recusar(QStringLiteral("O campo NCM é obrigatório para produtos!"));
        // The keyboard goes to the NCM box, where F8 opens its search.
        pgDetalhes->setCurrentWidget(TabTributacao);
        edtNCM->CaixaCodigo()->setFocus();
        return false;
    }
    // Goods go into fiscal documents: what the NFC-e and the NF-e refuse is refused here, where
    // it can be corrected, naming the product and the field.
    if (texto("TIPO") == QStringLiteral("PRODUTO")) {
        // Only description, reference, NCM, PIS/COFINS and the custom IBS/CBS situation and rates
        // are filled; the ICMS, CEST and ICMS-rate members keep their defaults.
        TDadosFiscaisProduto::TProduto produto;
        produto.DESCRICAO = texto("DESCRICAO");
        produto.REFERENCIA = texto("REFERENCIA");
        produto.ID_NCM = texto("ID_NCM");
        produto.ID_CST_PIS = QryCadastro->field(QStringLiteral("ID_CST_PIS")).asInteger();
        produto.ID_CST_COFINS = QryCadastro->field(QStringLiteral("ID_CST_COFINS")).asInteger();
        // The IBS/CBS values come from the CUSTOM_ columns, which PreencherReforma copies from the
        // NCM when the product is not personalised.
        produto.ID_CST_IBS_CBS = QryCadastro->field(QStringLiteral("CUSTOM_ID_CST_IBS_CBS")).asInteger();
        produto.ALIQ_IBS_UF = valor("CUSTOM_ALIQ_IBS_UF");
        produto.ALIQ_IBS_MUN = valor("CUSTOM_ALIQ_IBS_MUN");
        produto.ALIQ_CBS = valor("CUSTOM_ALIQ_CBS");
        const QString falha = TDadosFiscaisProduto::Falha(ConexaoDoPrograma(), produto);
        if (!falha.isEmpty())
            return recusar(falha);
    }
    return true;
}

void TFrmCadProdutos::AntesDeSalvar()
{
    TfrmBaseCadastro::AntesDeSalvar();
    // An edit is no stock movement: the movement date is the stock trigger's alone.
    if (QryCadastro->state() == EditBuffer::State::Edit) {
        // 0 when no user is logged in.
        QryCadastro->setValue(QStringLiteral("USUARIO_ULT_ALTERACAO"),
                              SessaoUsuario && SessaoUsuario->EstaLogado() ? SessaoUsuario->UsuarioID() : 0);
    }
}

bool TFrmCadProdutos::Gravar(EditBuffer& ARegistro)
{
    // Uses the window's AVISO box as the warning for a reference taken meanwhile.
    return GravarProduto(ARegistro, [this](const QString& AAviso) { ExibirMensagem(AAviso, QStringLiteral("AVISO")); });
}

// Posts ARegistro. Only a unique-key violation whose engine text names UNQ_CAD_PRODUTOS_REFERENCIA
// becomes the AAviso warning and false, so the user can change the reference and save again; any
// other database error propagates. The reference is read before the post so the message shows what
// was typed.
bool TFrmCadProdutos::GravarProduto(EditBuffer& ARegistro, const std::function<void(const QString&)>& AAviso)
{
    const QString referencia = ARegistro.field(QStringLiteral("REFERENCIA")).asString().trimmed();
    try {
        ARegistro.post();
    } catch (const DbError& e) {
        if (!e.isUniqueKeyViolation() || !e.engineText().contains(QStringLiteral("UNQ_CAD_PRODUTOS_REFERENCIA")))
            throw;
        AAviso(QStringLiteral("A referência %1 acaba de ser gravada para outro produto desta empresa, em outro "
                              "terminal: informe outra referência e salve de novo (\"Salvar | F5\").")
                   .arg(referencia));
        return false;
    }
    return true;
}

void TFrmCadProdutos::DepoisDeSalvar()
{
    // FPostou tells btnSalvarClick that the row reached the database. FGravouProduto, set only at
    // the end, tells it that the barcode step finished too; if a barcode query throws, it stays
    // false and the transaction is rolled back.
    FPostou = true;
    // The first barcode row follows the product's GTIN, in the save's transaction.
    const int produto = QryCadastro->field(QStringLiteral("CODIGO")).asInteger();
    const QString barras = QryCadastro->field(QStringLiteral("CODIGO_BARRA")).asString().trimmed();
    Connection& c = ConexaoDoPrograma();
    Query primeira(c, QStringLiteral("SELECT FIRST 1 ID, COD_BARRAS FROM CAD_PRODUTOS_CODBARRAS WHERE ID_PRODUTO = :P ORDER BY ID"));
    primeira.param(QStringLiteral("P")).setInteger(produto);
    primeira.open();
    const bool temLinha = !primeira.isEmpty();
    const int id = temLinha ? primeira.field(QStringLiteral("ID")).asInteger() : 0;
    const QString atual = temLinha ? primeira.field(QStringLiteral("COD_BARRAS")).asString() : QString();
    primeira.close();
    // Only the first barcode row (lowest ID) follows CODIGO_BARRA: a blank GTIN deletes it, no row
    // yet inserts one, a different value updates it. Other barcode rows are left alone.
    if (barras.isEmpty()) {
        if (temLinha) {
            Query apagar(c, QStringLiteral("DELETE FROM CAD_PRODUTOS_CODBARRAS WHERE ID = :ID"));
            apagar.param(QStringLiteral("ID")).setInteger(id);
            apagar.execute();
        }
    } else if (!temLinha) {
        Query inserir(c, QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, :B)"));
        inserir.param(QStringLiteral("P")).setInteger(produto);
        inserir.param(QStringLiteral("B")).setString(barras);
        inserir.execute();
    } else if (atual != barras) {
        Query mudar(c, QStringLiteral("UPDATE CAD_PRODUTOS_CODBARRAS SET COD_BARRAS = :B WHERE ID = :ID"));
        mudar.param(QStringLiteral("B")).setString(barras);
        mudar.param(QStringLiteral("ID")).setInteger(id);
        mudar.execute();
    }
    FGravouProduto = true;
}

void TFrmCadProdutos::btnSalvarClick()
{
    // The reference is checked before the base save, only while editing or inserting.
    if (QryCadastro->isEditing() && !VerificarReferenciaDuplicada())
        return;
    // Product and barcode row are written together or not at all.
    Transaction& transacao = dmConexao->FDTransacao;
    // When a transaction is already active, this click neither commits nor rolls it back; its
    // owner decides.
    const bool propria = !transacao.isActive();
    if (propria)
        transacao.start();
    FGravouProduto = false;
    FPostou = false;
    TfrmBaseCadastro::btnSalvarClick();
    // Nothing is left to finish when the transaction was not started here or is no longer active.
    if (!propria || !transacao.isActive())
        return;
    // Commits only when DepoisDeSalvar ran to its end. A refused validation or a failed post also
    // leaves FGravouProduto false and rolls back.
    if (FGravouProduto) {
        transacao.commit();
    } else {
        transacao.rollback();
        // The product was posted before its barcode failed: back to the list as the database
        // holds it (the failure was shown).
        if (FPostou) {
            Logica().ExecutarCancelar();
            Localizar();
        }
    }
}

// Guard against re-entry: any nested Calcular call returns at once while FCalculando is set, and
// nothing runs unless the record is being edited or inserted. The flag is cleared on normal and
// exceptional exit alike.
void TFrmCadProdutos::Calcular(const std::function<void()>& AOperacao)
{
    if (FCalculando || !QryCadastro->isEditing())
        return;
    FCalculando = true;
    try {
        AOperacao();
    } catch (const std::exception&) {
        FCalculando = false;
        throw;
    }
    FCalculando = false;
}

void TFrmCadProdutos::CalcularPrecoCusto()
{
    Calcular([this] {
        // From purchase price and cost margin. When CadeiaPrecos gives no value, PRC_CUSTO is left
        // as it is; the same holds for the three calculations below.
        if (const auto v = CadeiaPrecos::PrecoCusto(QryCadastro->field(QStringLiteral("PRC_COMPRAS")).asCurrency(),
                                                    QryCadastro->field(QStringLiteral("MG_CUSTO")).asCurrency()))
            QryCadastro->setValue(QStringLiteral("PRC_CUSTO"), QVariant::fromValue(*v));
    });
}

void TFrmCadProdutos::CalcularMargemCusto()
{
    Calcular([this] {
        // From purchase price and cost price.
        if (const auto v = CadeiaPrecos::MargemCusto(QryCadastro->field(QStringLiteral("PRC_COMPRAS")).asCurrency(),
                                                     QryCadastro->field(QStringLiteral("PRC_CUSTO")).asCurrency()))
            QryCadastro->setValue(QStringLiteral("MG_CUSTO"), QVariant::fromValue(*v));
    });
}

void TFrmCadProdutos::CalcularPrecoVenda()
{
    Calcular([this] {
        // From cost price and profit margin.
        if (const auto v = CadeiaPrecos::PrecoVenda(QryCadastro->field(QStringLiteral("PRC_CUSTO")).asCurrency(),
                                                    QryCadastro->field(QStringLiteral("MG_LUCRO")).asCurrency()))
            QryCadastro->setValue(QStringLiteral("PRC_VENDA"), QVariant::fromValue(*v));
    });
}

void TFrmCadProdutos::CalcularMargemLucro()
{
    Calcular([this] {
        // From cost price and sale price.
        if (const auto v = CadeiaPrecos::MargemLucro(QryCadastro->field(QStringLiteral("PRC_CUSTO")).asCurrency(),
                                                     QryCadastro->field(QStringLiteral("PRC_VENDA")).asCurrency()))
            QryCadastro->setValue(QStringLiteral("MG_LUCRO"), QVariant::fromValue(*v));
    });
}

void TFrmCadProdutos::RecalcularPrecos()
{
    // Cost comes first, since the sale price is computed from the new cost.
    CalcularPrecoCusto();
    CalcularPrecoVenda();
}

void TFrmCadProdutos::NCMSaiu()
{
    // While editing, a typed code with dots, dashes or spaces is cleaned: "2202.10.00" becomes
    // "22021000" and is written back, or the field is nulled when nothing is left. The editor is
    // pointed at the clean code, and the method returns to run again from that lookup.
    if (QryCadastro->isOpen() && QryCadastro->isEditing()) {
        const QString digitado = QryCadastro->field(QStringLiteral("ID_NCM")).asString();
        QString codigo = digitado;
        codigo.remove(u'.').remove(u'-').remove(u' ');
        codigo = codigo.trimmed();
        if (codigo != digitado) {
            if (codigo.isEmpty())
                QryCadastro->setNull(QStringLiteral("ID_NCM"));
            else
                QryCadastro->setValue(QStringLiteral("ID_NCM"), codigo);
            // Looked up again, which brings the window back here with the clean code.
            edtNCM->DefinirCodigo(codigo);
            return;
        }
    }
    // The editor looks its code up whenever the record or the state changes: the reform's
    // settings are read again only for another code.
    if (edtNCM->Codigo() != FNCMConsultado)
        ConsultarReformaNCM();
}

void TFrmCadProdutos::btnGrupoClick()
{
    AbrirGrupo(true);
}

void TFrmCadProdutos::btnSubGrupoClick()
{
    AbrirGrupo(false);
}

void TFrmCadProdutos::AbrirGrupo(bool AGrupo)
{
    // The button is disabled so the register cannot be opened twice.
    QPushButton* botao = AGrupo ? btnGrupo : btnSubGrupo;
    botao->setEnabled(false);
    TFrmCadGrupoBase* janela = AGrupo ? static_cast<TFrmCadGrupoBase*>(CriarFormulario<TFrmCadGrupos>(this))
                                      : static_cast<TFrmCadGrupoBase*>(CriarFormulario<TFrmCadSubGrupo>(this));
    // The window must outlive exec so its current row can be read, and it is deleted by hand
    // below.
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    janela->exec();
    // The selection is read before the register is released.
    if (QryCadastro->isEditing() && janela->QryCadastro->isOpen() && janela->QryCadastro->model().rowCount() > 0) {
        const QString codigo = janela->QryCadastro->field(QStringLiteral("CODIGO")).asString();
        (AGrupo ? edtGrupo : edtSubGrupo)->DefinirCodigo(codigo);
    }
    delete janela;
    botao->setEnabled(true);
}

std::optional<TProdutoImportado> TFrmCadProdutos::Importar(const std::function<void(EditBuffer&)>& APreencher)
{
    // Creates a separate product window with no parent, owned by the unique_ptr, which deletes it
    // on every return.
    std::unique_ptr<TFrmCadProdutos> janela(CriarFormulario<TFrmCadProdutos>(nullptr));
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    janela->pnBotoesImportar->show();
    janela->btnSalvar->hide();
    janela->btnCancelar->hide();
    janela->acSalvar->setEnabled(false);
    janela->acCancelar->setEnabled(false);
    janela->Localizar();
    janela->ExecutarNovo();
    // If the base did not enter insert, nothing is shown and the caller gets empty.
    if (janela->QryCadastro->state() != EditBuffer::State::Insert)
        return std::nullopt;
    janela->PagePrincipal->setCurrentWidget(janela->TabCadastro);
    janela->pgDetalhes->setCurrentWidget(janela->TabTributacao);
    // APreencher fills the new row before the dialog runs. The result is FImportado only when
    // Confirmar accepted; Cancelar or closing gives empty.
    APreencher(*janela->QryCadastro);
    if (janela->exec() != QDialog::Accepted)
        return std::nullopt;
    return janela->FImportado;
}

void TFrmCadProdutos::btnConfirmarImportacaoClick()
{
    // Saves without the base save: the same validation and reference check, then the post and the
    // barcode insert in one transaction when none was active.
    if (!ValidarCampos() || !VerificarReferenciaDuplicada())
        return;
    Transaction& transacao = dmConexao->FDTransacao;
    const bool propria = !transacao.isActive();
    if (propria)
        transacao.start();
    try {
        const bool inserindo = QryCadastro->state() == EditBuffer::State::Insert;
        const QString barras = QryCadastro->field(QStringLiteral("CODIGO_BARRA")).asString().trimmed();
        QryCadastro->post();
        const int codigo = QryCadastro->field(QStringLiteral("CODIGO")).asInteger();
        // The barcode goes to the product just posted, never to a namesake of another company.
        if (inserindo && !barras.isEmpty() && barras.toUpper() != QStringLiteral("SEM GTIN")) {
            Query inserir(ConexaoDoPrograma(),
                          QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (:P, :B)"));
            inserir.param(QStringLiteral("P")).setInteger(codigo);
            inserir.param(QStringLiteral("B")).setString(barras);
            inserir.execute();
        }
        if (propria)
            transacao.commit();
        // What Importar returns: the new code, reference, sale price and profit margin.
        FImportado = TProdutoImportado{codigo, QryCadastro->field(QStringLiteral("REFERENCIA")).asString(),
                                       QryCadastro->field(QStringLiteral("PRC_VENDA")).asCurrency(),
                                       QryCadastro->field(QStringLiteral("MG_LUCRO")).asCurrency()};
        accept();
    } catch (const std::exception& e) {
        // On any exception, a transaction started here is rolled back and the dialog stays open
        // for correction.
        if (propria && transacao.isActive())
            transacao.rollback();
        ExibirMensagem(QStringLiteral("Erro ao salvar registro: ") + TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
    }
}

void TFrmCadProdutos::btnCancelarImportacaoClick()
{
    // The unsaved row is discarded before closing, so Importar returns empty.
    if (QryCadastro->isEditing())
        QryCadastro->cancel();
    reject();
}

void TFrmCadProdutos::CarregarListas()
{
    // Each situation list shows "ID | DESCRICAO" and stores the integer ID.
    const auto carregar = [this](TCampoLista* ALista, const QString& ASql) {
        Query q(ConexaoDoPrograma(), ASql);
        for (q.open(); !q.eof(); q.next())
            ALista->AdicionarItem(q.field(QStringLiteral("ID")).asString() + QStringLiteral(" | ") +
                                      q.field(QStringLiteral("DESCRICAO")).asString(),
                                  q.field(QStringLiteral("ID")).asInteger());
    };
    // A failure in any list stops the rest and is shown; the window stays usable with the lists
    // filled so far.
    try {
        carregar(cbOrigem, QStringLiteral("SELECT ID, DESCRICAO FROM CAD_CST_ORIGEM ORDER BY ID"));
        carregar(cbCSTICMS, QStringLiteral("SELECT ID, DESCRICAO FROM CAD_CST_ICMS ORDER BY ID"));
        carregar(cbCSOSN, QStringLiteral("SELECT ID, DESCRICAO FROM CAD_CSOSN_ICMS ORDER BY ID"));
        // Outgoing codes only: the register prices what the shop sells.
        carregar(cbCSTIPI, QStringLiteral("SELECT ID, DESCRICAO FROM CAD_CST_IPI WHERE ID > 49 ORDER BY ID"));
        carregar(cbCSTPIS, QStringLiteral("SELECT ID, DESCRICAO FROM CAD_CST_PIS WHERE ID <= 49 ORDER BY ID"));
        carregar(cbCSTCOFINS, QStringLiteral("SELECT ID, DESCRICAO FROM CAD_CST_COFINS WHERE ID <= 49 ORDER BY ID"));
        // Active IBS/CBS situations fill the list (stored by ID) and FCClassTribAtivos, the
        // ID-to-cClassTrib map PreencherReforma uses.
        Query cst(ConexaoDoPrograma(), QStringLiteral("SELECT ID, CCLASSTRIB, DESCRICAO_CCLASSTRIB FROM CAD_CST_IBS_CBS "
                                                      "WHERE ATIVO = 'SIM' ORDER BY ID"));
        for (cst.open(); !cst.eof(); cst.next()) {
            const int id = cst.field(QStringLiteral("ID")).asInteger();
            const QString cclass = cst.field(QStringLiteral("CCLASSTRIB")).asString();
            FCClassTribAtivos.insert(id, cclass);
            cbCSTIBSCBS->AdicionarItem(cclass + QStringLiteral(" - ") + cst.field(QStringLiteral("DESCRICAO_CCLASSTRIB")).asString(), id);
        }
    } catch (const std::exception& e) {
        ExibirMensagem(TUtilitarios::TratarErroSQL(QStringLiteral("CarregarListas"), e), QStringLiteral("ERRO"));
    }
}

std::vector<TCampoNumero*> TFrmCadProdutos::EdicoesReforma() const
{
    return {edtAliqIBSUF, edtAliqIBSMun, edtAliqCBS, edtAliqIS};
}

void TFrmCadProdutos::AplicarPersonalizacao()
{
    // Reform fields accept input only while the record is edited and personalised. Their
    // background is the window's base colour when personalised and its button colour otherwise,
    // whether editing or not.
    const bool personalizado = chkReformaPersonalizada->isChecked();
    const bool editando = QryCadastro->isOpen() && QryCadastro->isEditing();
    cbCSTIBSCBS->setEnabled(personalizado && editando);
    const std::vector<TCampoNumero*> valores = EdicoesReforma();
    std::vector<QLineEdit*> edicoes(valores.begin(), valores.end());
    edicoes.push_back(edtCClassTrib);
    for (QLineEdit* e : edicoes) {
        e->setReadOnly(!(personalizado && editando));
        QPalette cores = e->palette();
        cores.setColor(QPalette::Base, personalizado ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
        e->setPalette(cores);
    }
}

void TFrmCadProdutos::ConsultarReformaNCM()
{
    // Stored before anything else, so NCMSaiu skips repeat lookups of the same code, a blank one
    // included.
    FNCMConsultado = edtNCM->Codigo();
    QString ncm = FNCMConsultado;
    ncm.remove(u'.').remove(u'-').remove(u' ');
    ncm = ncm.trimmed();
    // A blank NCM stops here, leaving FReformaNCM and the label as the previous code set them.
    if (ncm.isEmpty())
        return;
    // A record whose REFORMA_PERSONALIZADA is null is treated as not personalised.
    if (QryCadastro->isOpen() && QryCadastro->field(QStringLiteral("REFORMA_PERSONALIZADA")).isNull())
        chkReformaPersonalizada->setChecked(false);
    // Cleared before the query, so a code with no active reform row falls back to the defaults in
    // PreencherReforma.
    FReformaNCM.reset();
    try {
        Query q(ConexaoDoPrograma(),
                QStringLiteral("SELECT R.ID, R.ID_NCM, R.ID_CST_IBS_CBS, R.ALIQUOTA_IBS_UF, R.ALIQUOTA_IBS_MUN, R.ALIQUOTA_CBS, "
                               "R.ALIQUOTA_IS, R.TEM_IMPOSTO_SELETIVO, R.CST_IS, C.CST_CODIGO, C.NOME AS CST_NOME, "
                               "N.CODIGO AS NCM_CODIGO FROM REFORMA_TRIBUTARIA_NCM R INNER JOIN CAD_CST_IBS_CBS C ON "
                               "R.ID_CST_IBS_CBS = C.ID INNER JOIN CAD_NCM N ON R.ID_NCM = N.ID WHERE N.CODIGO = :NCM "
                               "AND R.ATIVO = 'SIM'"));
        q.param(QStringLiteral("NCM")).setString(ncm);
        q.open();
        if (!q.isEmpty()) {
            // Taken from the row the query is on after opening.
            FReformaNCM = TReformaNCM{q.field(QStringLiteral("ID_CST_IBS_CBS")).asInteger(),
                                      q.field(QStringLiteral("ALIQUOTA_IBS_UF")).asCurrency(),
                                      q.field(QStringLiteral("ALIQUOTA_IBS_MUN")).asCurrency(),
                                      q.field(QStringLiteral("ALIQUOTA_CBS")).asCurrency(),
                                      q.field(QStringLiteral("ALIQUOTA_IS")).asCurrency()};
            lblReformaInfo->setText(QStringLiteral("Configuração oficial: %1 - %2")
                                        .arg(q.field(QStringLiteral("CST_CODIGO")).asString(),
                                             q.field(QStringLiteral("CST_NOME")).asString()));
            lblReformaInfo->setStyleSheet(QStringLiteral("color: green;"));
        } else {
            lblReformaInfo->setText(QStringLiteral("Este NCM usará configuração padrão: CST 000 - Tributação integral"));
            lblReformaInfo->setStyleSheet(QStringLiteral("color: blue;"));
        }
    } catch (const std::exception& e) {
        ExibirMensagem(TUtilitarios::TratarErroSQL(QStringLiteral("ConsultarReformaNCM"), e), QStringLiteral("ERRO"));
        // On a query error the custom fields are left untouched.
        return;
    }
    // A product that is not personalised takes the NCM's settings, or the defaults, at once;
    // PreencherReforma acts only while editing.
    if (!chkReformaPersonalizada->isChecked())
        PreencherReforma();
}

void TFrmCadProdutos::ReformaDepoisDeAbrir()
{
    // An empty list skips all of it.
    if (QryCadastro->model().rowCount() == 0)
        return;
    AplicarPersonalizacao();
    // The values are refilled first, then the NCM is looked up again.
    if (!chkReformaPersonalizada->isChecked())
        PreencherReforma();
    ConsultarReformaNCM();
}

void TFrmCadProdutos::PreencherReforma()
{
    if (!QryCadastro->isOpen() || !QryCadastro->isEditing())
        return;
    const auto v = [this](const char* AColuna, const QVariant& AValor) { QryCadastro->setValue(QString::fromLatin1(AColuna), AValor); };
    // With a reform row for the NCM, its situation and rates are copied. The cClassTrib is that of
    // the situation among the active ones, or 000001 when it is not among them.
    if (FReformaNCM) {
        v("CUSTOM_ID_CST_IBS_CBS", FReformaNCM->IdCST);
        v("CUSTOM_ALIQ_IBS_UF", QVariant::fromValue(FReformaNCM->IBSUF));
        v("CUSTOM_ALIQ_IBS_MUN", QVariant::fromValue(FReformaNCM->IBSMun));
        v("CUSTOM_ALIQ_CBS", QVariant::fromValue(FReformaNCM->CBS));
        v("CUSTOM_ALIQ_IS", QVariant::fromValue(FReformaNCM->IS));
        v("CUSTOM_CCLASS_TRIB", FCClassTribAtivos.value(FReformaNCM->IdCST, QStringLiteral("000001")));
    } else {
        // Without a reform row, situation 1 and these fixed rates are written, and cClassTrib is
        // cleared.
        v("CUSTOM_ID_CST_IBS_CBS", 1);
        v("CUSTOM_ALIQ_IBS_UF", QVariant::fromValue(Currency::fromRaw(1000)));
        v("CUSTOM_ALIQ_IBS_MUN", 0);
        v("CUSTOM_ALIQ_CBS", QVariant::fromValue(Currency::fromRaw(9000)));
        v("CUSTOM_ALIQ_IS", 0);
        QryCadastro->setNull(QStringLiteral("CUSTOM_CCLASS_TRIB"));
    }
}

void TFrmCadProdutos::chkReformaPersonalizadaClick()
{
    AplicarPersonalizacao();
    // Turning personalisation on keeps values already set: with a situation present nothing is
    // copied. Turning it off, or on with no situation yet, refills the fields from the NCM.
    if (chkReformaPersonalizada->isChecked() && QryCadastro->isOpen() && QryCadastro->isEditing() &&
        !QryCadastro->field(QStringLiteral("CUSTOM_ID_CST_IBS_CBS")).isNull())
        return;
    PreencherReforma();
}

void TFrmCadProdutos::btnEditarClick()
{
    // The photo is reloaded for the record about to be edited, then the base edit runs.
    CarregarFoto();
    TfrmBaseCadastro::btnEditarClick();
}

void TFrmCadProdutos::CarregarFoto()
{
    // Cleared first, so a missing row, a null path, a file no longer on disk or one that is not an
    // image leaves the frame empty and FCaminhoFoto blank.
    FCaminhoFoto.clear();
    imgFoto->clear();
    if (!QryCadastro->isOpen())
        return;
    const int codigo = QryCadastro->field(QStringLiteral("CODIGO")).asInteger();
    QString caminho;
    try {
        // The newest photo row (highest ID) is the one shown.
        Query q(ConexaoDoPrograma(), QStringLiteral("SELECT FIRST 1 FOTO_PATH FROM CAD_PRODUTOS_FOTOS WHERE CODIGO = :CODIGO "
                                                    "ORDER BY ID DESC"));
        q.param(QStringLiteral("CODIGO")).setInteger(codigo);
        q.open();
        if (!q.isEmpty())
            caminho = q.field(QStringLiteral("FOTO_PATH")).asString();
    } catch (const std::exception& e) {
        ExibirMensagem(TUtilitarios::TratarErroSQL(QStringLiteral("CarregarFoto"), e), QStringLiteral("ERRO"));
        return;
    }
    if (caminho.isEmpty() || !QFileInfo::exists(caminho))
        return;
    const QPixmap imagem(caminho);
    if (imagem.isNull())
        return;
    FCaminhoFoto = caminho;
    // Scaled to the 150 by 150 frame, keeping its proportions.
    imgFoto->setPixmap(imagem.scaled(imgFoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFrmCadProdutos::GravarProdutoCaminhoFoto(int ACodigo, const QString& ACaminho)
{
    try {
        // Every photo row of the product is replaced by one with the chosen path, in a transaction
        // of its own and apart from any product save.
        Transaction transacao(ConexaoDoPrograma());
        transacao.start();
        Query apagar(ConexaoDoPrograma(), QStringLiteral("DELETE FROM CAD_PRODUTOS_FOTOS WHERE CODIGO = :CODIGO"));
        apagar.setTransaction(&transacao);
        apagar.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
        apagar.execute();
        Query inserir(ConexaoDoPrograma(),
                      QStringLiteral("INSERT INTO CAD_PRODUTOS_FOTOS (CODIGO, FOTO_PATH) VALUES (:CODIGO, :FOTO_PATH)"));
        inserir.setTransaction(&transacao);
        inserir.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
        inserir.param(QStringLiteral("FOTO_PATH")).setString(ACaminho);
        inserir.execute();
        transacao.commit();
    } catch (const std::exception& e) {
        // Any failure is rethrown as PlatformError carrying the handled SQL message.
        throw PlatformError(TUtilitarios::TratarErroSQL(QStringLiteral("GravarProdutoCaminhoFoto"), e));
    }
}

void TFrmCadProdutos::btnColocarFotoClick()
{
    const int codigo = QryCadastro->isOpen() ? QryCadastro->field(QStringLiteral("CODIGO")).asInteger() : 0;
    // Only a product already saved, with a code above 0, can get a photo. The stored value is the
    // selected file's path.
    if (codigo <= 0) {
        ExibirMensagem(QStringLiteral("Este Protudo ainda nao esta registrado para vincular foto."), QStringLiteral("INFORMACAO"));
        return;
    }
    QFileDialog dialogo(this, QStringLiteral("Foto do Produto"));
    dialogo.setObjectName(QStringLiteral("dlgAbrirFoto"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilter(QStringLiteral("Imagens (*.gif *.jpg *.jpeg *.png *.bmp *.ico)"));
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    try {
        GravarProdutoCaminhoFoto(codigo, dialogo.selectedFiles().constFirst());
    } catch (const std::exception& e) {
        // The frame is reloaded even on failure, so it shows what the database holds.
        CarregarFoto();
        ExibirMensagem(TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
        return;
    }
    CarregarFoto();
}

void TFrmCadProdutos::btnLimparFotoClick()
{
    // Needs a product on screen with a reference.
    if (!QryCadastro->isOpen() || QryCadastro->field(QStringLiteral("REFERENCIA")).asString().isEmpty()) {
        ExibirMensagem(QStringLiteral("Não há produto na tela para excluir."), QStringLiteral("AVISO"));
        CarregarFoto();
        return;
    }
    // Outside editing, the photo path is set to null, or an empty photo row is added when the
    // product has none. While editing nothing is written and only the frame is reloaded.
    if (!QryCadastro->isEditing()) {
        const int codigo = QryCadastro->field(QStringLiteral("CODIGO")).asInteger();
        try {
            Transaction transacao(ConexaoDoPrograma());
            transacao.start();
            Query limpar(ConexaoDoPrograma(), QStringLiteral("UPDATE CAD_PRODUTOS_FOTOS SET FOTO_PATH = NULL WHERE CODIGO = :CODIGO"));
            limpar.setTransaction(&transacao);
            limpar.param(QStringLiteral("CODIGO")).setInteger(codigo);
            limpar.execute();
            if (limpar.rowsAffected() == 0) {
                Query inserir(ConexaoDoPrograma(), QStringLiteral("INSERT INTO CAD_PRODUTOS_FOTOS (CODIGO) VALUES (:CODIGO)"));
                inserir.setTransaction(&transacao);
                inserir.param(QStringLiteral("CODIGO")).setInteger(codigo);
                inserir.execute();
            }
            transacao.commit();
        } catch (const std::exception& e) {
            ExibirMensagem(TUtilitarios::TratarErroSQL(QStringLiteral("LimparFoto"), e), QStringLiteral("ERRO"));
        }
    }
    CarregarFoto();
}
