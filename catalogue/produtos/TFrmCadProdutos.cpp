#include "catalogue/produtos/TFrmCadProdutos.h"

#include <exception>
#include <memory>
#include <random>

#include <QAction>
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
#include "catalogue/cadastro/TCampoMarcador.h"
#include "catalogue/cadastro/TCampoNumero.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "catalogue/produtos/CadeiaPrecos.h"
#include "catalogue/produtos/TFrmCadGrupos.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/ui/MessagePresenter.h"

namespace {

std::function<int()>& Sorteio()
{
    static std::function<int()> sorteio;
    return sorteio;
}

int Sortear()
{
    if (Sorteio())
        return Sorteio()();
    static std::mt19937 gerador{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 999998)(gerador);
}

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

void TFrmCadProdutos::DefinirSorteio(std::function<int()> ASorteio)
{
    Sorteio() = std::move(ASorteio);
}

TFrmCadProdutos::TFrmCadProdutos(QWidget* AOwner) : TfrmBaseCadastro(AOwner)
{
    setObjectName(QStringLiteral("FrmCadProdutos"));
    setWindowTitle(QStringLiteral("Cadastro de Produtos"));
    QryCadastro->setSql(QStringLiteral(
        "SELECT PRO.* FROM CAD_PRODUTOS PRO LEFT JOIN CAD_PRODUTOS_CODBARRAS CB ON CB.ID_PRODUTO = PRO.CODIGO "
        "WHERE PRO.EMPRESA = :EMPRESA AND ((UPPER(PRO.DESCRICAO) LIKE UPPER(:PROCURAR)) OR "
        "(UPPER(PRO.REFERENCIA) LIKE UPPER(:PROCURAR)) OR (UPPER(CB.COD_BARRAS) LIKE UPPER(:PROCURAR))) /*where*/"));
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
    auto* dados = new QFormLayout;
    const auto texto = [&](TCampoTexto*& ACampo, const char* ANome, const char* AColuna, bool AMaiusculas) {
        ACampo = new TCampoTexto(area);
        ACampo->setObjectName(QString::fromLatin1(ANome));
        ACampo->DefinirMaiusculas(AMaiusculas);
        ACampo->Ligar(QryCadastro, QString::fromLatin1(AColuna));
    };
    texto(edtCodigo, "edtCodigo", "CODIGO", false);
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
    edtNCM = new TEditCodigoPesquisa(ConexaoDoPrograma(), area);
    edtNCM->setObjectName(QStringLiteral("edtNCM"));
    edtNCM->DefinirBusca(QStringLiteral("SELECT * FROM CAD_NCM WHERE CODIGO=:CODIGO"), QStringLiteral("DESCRICAO"));
    TConfigPesquisa ncm;
    ncm.Sql = QStringLiteral("SELECT * FROM CAD_NCM");
    ncm.Ordem = QStringLiteral("CODIGO");
    ncm.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("NCM"), TTipoBusca::tbComecaCom},
                  {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), TTipoBusca::tbComecaCom, true, QString(), 400}};
    edtNCM->DefinirPesquisa(ncm);
    edtNCM->Ligar(QryCadastro, QStringLiteral("ID_NCM"));
    dados->addRow(QStringLiteral("Tabela MCM"), edtNCM);
    layout->addLayout(dados);

    auto* preco = new QGroupBox(QStringLiteral("Preço"), area);
    preco->setObjectName(QStringLiteral("gbPreco"));
    auto* lp = new QFormLayout(preco);
    const auto numero = [&](QFormLayout* ALayout, TCampoNumero*& ACampo, const char* ANome, const char* AColuna,
                            const QString& ARotulo) {
        ACampo = new TCampoNumero(ALayout->parentWidget());
        ACampo->setObjectName(QString::fromLatin1(ANome));
        ACampo->DefinirFormato(QStringLiteral("0.0000"));
        ACampo->Ligar(QryCadastro, QString::fromLatin1(AColuna));
        ALayout->addRow(ARotulo, ACampo);
    };
    numero(lp, edtPrcCompras, "edtPrcCompras", "PRC_COMPRAS", QStringLiteral("Preço de Compra"));
    numero(lp, edtMgCusto, "edtMgCusto", "MG_CUSTO", QStringLiteral("% Custo"));
    numero(lp, edtPrcCusto, "edtPrcCusto", "PRC_CUSTO", QStringLiteral("Preço de Custo"));
    numero(lp, edtMgLucro, "edtMgLucro", "MG_LUCRO", QStringLiteral("Lucro %:"));
    numero(lp, edtPrcVenda, "edtPrcVenda", "PRC_VENDA", QStringLiteral("Preço de Venda:"));
    layout->addWidget(preco);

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
    layout->addWidget(estoque);

    auto* parametros = new QGroupBox(QStringLiteral("Parâmetros"), area);
    parametros->setObjectName(QStringLiteral("gbParametros"));
    auto* lpar = new QHBoxLayout(parametros);
    chkAtivo = new TCampoMarcador(QStringLiteral("Ativo"), parametros);
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    chkAtivo->DefinirValores(QStringLiteral("SIM"), QStringLiteral("NAO"));
    chkAtivo->Ligar(QryCadastro, QStringLiteral("ATIVO"));
    chkBalanca = new TCampoMarcador(QStringLiteral("Balança"), parametros);
    chkBalanca->setObjectName(QStringLiteral("chkBalanca"));
    chkBalanca->DefinirValores(QStringLiteral("SIM"), QStringLiteral("NAO"));
    chkBalanca->Ligar(QryCadastro, QStringLiteral("BALANCA"));
    lpar->addWidget(chkAtivo);
    lpar->addWidget(chkBalanca);
    layout->addWidget(parametros);

    pgDetalhes = new QTabWidget(area);
    pgDetalhes->setObjectName(QStringLiteral("pgDetalhes"));
    TabTributacao = new QWidget(pgDetalhes);
    TabTributacao->setObjectName(QStringLiteral("TabTributacao"));
    pgDetalhes->addTab(TabTributacao, QStringLiteral("Tributação"));
    layout->addWidget(pgDetalhes);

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
    if (auto* principal = qobject_cast<QBoxLayout*>(this->layout()))
        principal->addWidget(pnBotoesImportar);
    else
        layout->addWidget(pnBotoesImportar);
    pnBotoesImportar->hide();
    connect(btnConfirmar, &QPushButton::clicked, this, &TFrmCadProdutos::btnConfirmarImportacaoClick);
    connect(btnCancelarImportacao, &QPushButton::clicked, this, &TFrmCadProdutos::btnCancelarImportacaoClick);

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
    connect(edtNCM, &TEditCodigoPesquisa::Pesquisado, this, [this] { NCMSaiu(); });
}

TFrmCadProdutos::~TFrmCadProdutos()
{
    // Editors losing the focus while the window goes away must not reach its released parts.
    for (QObject* editor : std::initializer_list<QObject*>{edtPrcCompras, edtMgCusto, edtPrcCusto, edtMgLucro, edtPrcVenda, edtNCM})
        disconnect(editor, nullptr, this, nullptr);
}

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
}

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

void TFrmCadProdutos::btnNovoClick()
{
    TfrmBaseCadastro::btnNovoClick();
    if (QryCadastro->state() != EditBuffer::State::Insert)
        return;
    QryCadastro->setValue(QStringLiteral("REFERENCIA"), GerarReferencia());
    edtDescricao->setFocus();
}

bool TFrmCadProdutos::VerificarReferenciaDuplicada()
{
    const QString referencia = QryCadastro->field(QStringLiteral("REFERENCIA")).asString().trimmed();
    if (referencia.isEmpty())
        return true;
    try {
        Query q(ConexaoDoPrograma(),
                QStringLiteral("SELECT CODIGO, DESCRICAO FROM CAD_PRODUTOS WHERE REFERENCIA = :REFERENCIA AND CODIGO <> :CODIGO"));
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
        QryCadastro->setNull(QStringLiteral("REFERENCIA"));
        return false;
    } catch (const std::exception& e) {
        ExibirMensagem(QStringLiteral("Erro ao verificar referência: ") + TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
        return true;
    }
}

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
        if (valor("ESTOQUEMAXIMO") > Currency() && valor("ESTOQUEMAXIMO") < valor("ESTOQUEMINIMO"))
            return recusar(QStringLiteral("O ESTOQUE MÍNIMO não pode ser maior que o ESTOQUE MÁXIMO!"));
        if (texto("PERMITE_ESTOQUE_NEGATIVO") == QStringLiteral("NAO") && valor("ESTOQUESALDO").isNegative())
            return recusar(QStringLiteral("O ESTOQUE SALDO não pode ser negativo!"));
    }
    // 'SEM GTIN' marks goods without a barcode: many products share it.
    if (!texto("CODIGO_BARRA").isEmpty() && texto("CODIGO_BARRA").toUpper() != QStringLiteral("SEM GTIN") &&
        !VerificarCodigoBarrasDuplicado())
        return false;
    if (texto("TIPO") == QStringLiteral("PRODUTO") && texto("ID_NCM").isEmpty())
        return recusar(QStringLiteral("O campo NCM é obrigatório para produtos!"));
    return true;
}

void TFrmCadProdutos::AntesDeSalvar()
{
    TfrmBaseCadastro::AntesDeSalvar();
    if (QryCadastro->state() == EditBuffer::State::Edit) {
        QryCadastro->setValue(QStringLiteral("DT_ULT_MOVIMENTACAO"), Clock::today());
        QryCadastro->setValue(QStringLiteral("USUARIO_ULT_ALTERACAO"),
                              SessaoUsuario && SessaoUsuario->EstaLogado() ? SessaoUsuario->UsuarioID() : 0);
    }
}

void TFrmCadProdutos::DepoisDeSalvar()
{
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
    if (QryCadastro->isEditing() && !VerificarReferenciaDuplicada())
        return;
    // Product and barcode row are written together or not at all.
    Transaction& transacao = dmConexao->FDTransacao;
    const bool propria = !transacao.isActive();
    if (propria)
        transacao.start();
    FGravouProduto = false;
    FPostou = false;
    TfrmBaseCadastro::btnSalvarClick();
    if (!propria || !transacao.isActive())
        return;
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
        if (const auto v = CadeiaPrecos::PrecoCusto(QryCadastro->field(QStringLiteral("PRC_COMPRAS")).asCurrency(),
                                                    QryCadastro->field(QStringLiteral("MG_CUSTO")).asCurrency()))
            QryCadastro->setValue(QStringLiteral("PRC_CUSTO"), QVariant::fromValue(*v));
    });
}

void TFrmCadProdutos::CalcularMargemCusto()
{
    Calcular([this] {
        if (const auto v = CadeiaPrecos::MargemCusto(QryCadastro->field(QStringLiteral("PRC_COMPRAS")).asCurrency(),
                                                     QryCadastro->field(QStringLiteral("PRC_CUSTO")).asCurrency()))
            QryCadastro->setValue(QStringLiteral("MG_CUSTO"), QVariant::fromValue(*v));
    });
}

void TFrmCadProdutos::CalcularPrecoVenda()
{
    Calcular([this] {
        if (const auto v = CadeiaPrecos::PrecoVenda(QryCadastro->field(QStringLiteral("PRC_CUSTO")).asCurrency(),
                                                    QryCadastro->field(QStringLiteral("MG_LUCRO")).asCurrency()))
            QryCadastro->setValue(QStringLiteral("PRC_VENDA"), QVariant::fromValue(*v));
    });
}

void TFrmCadProdutos::CalcularMargemLucro()
{
    Calcular([this] {
        if (const auto v = CadeiaPrecos::MargemLucro(QryCadastro->field(QStringLiteral("PRC_CUSTO")).asCurrency(),
                                                     QryCadastro->field(QStringLiteral("PRC_VENDA")).asCurrency()))
            QryCadastro->setValue(QStringLiteral("MG_LUCRO"), QVariant::fromValue(*v));
    });
}

void TFrmCadProdutos::RecalcularPrecos()
{
    CalcularPrecoCusto();
    CalcularPrecoVenda();
}

void TFrmCadProdutos::NCMSaiu()
{
    if (!QryCadastro->isEditing())
        return;
    const QString digitado = QryCadastro->field(QStringLiteral("ID_NCM")).asString();
    QString codigo = digitado;
    codigo.remove(u'.').remove(u'-').remove(u' ');
    codigo = codigo.trimmed();
    if (codigo != digitado) {
        if (codigo.isEmpty())
            QryCadastro->setNull(QStringLiteral("ID_NCM"));
        else
            QryCadastro->setValue(QStringLiteral("ID_NCM"), codigo);
        edtNCM->DefinirCodigo(codigo);
    }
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
    QPushButton* botao = AGrupo ? btnGrupo : btnSubGrupo;
    botao->setEnabled(false);
    TFrmCadGrupoBase* janela = AGrupo ? static_cast<TFrmCadGrupoBase*>(CriarFormulario<TFrmCadGrupos>(this))
                                      : static_cast<TFrmCadGrupoBase*>(CriarFormulario<TFrmCadSubGrupo>(this));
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
    std::unique_ptr<TFrmCadProdutos> janela(CriarFormulario<TFrmCadProdutos>(nullptr));
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    janela->pnBotoesImportar->show();
    janela->btnSalvar->hide();
    janela->btnCancelar->hide();
    janela->acSalvar->setEnabled(false);
    janela->acCancelar->setEnabled(false);
    janela->Localizar();
    janela->ExecutarNovo();
    if (janela->QryCadastro->state() != EditBuffer::State::Insert)
        return std::nullopt;
    janela->PagePrincipal->setCurrentWidget(janela->TabCadastro);
    janela->pgDetalhes->setCurrentWidget(janela->TabTributacao);
    APreencher(*janela->QryCadastro);
    if (janela->exec() != QDialog::Accepted)
        return std::nullopt;
    return janela->FImportado;
}

void TFrmCadProdutos::btnConfirmarImportacaoClick()
{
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
        FImportado = TProdutoImportado{codigo, QryCadastro->field(QStringLiteral("REFERENCIA")).asString(),
                                       QryCadastro->field(QStringLiteral("PRC_VENDA")).asCurrency(),
                                       QryCadastro->field(QStringLiteral("MG_LUCRO")).asCurrency()};
        accept();
    } catch (const std::exception& e) {
        if (propria && transacao.isActive())
            transacao.rollback();
        ExibirMensagem(QStringLiteral("Erro ao salvar registro: ") + TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
    }
}

void TFrmCadProdutos::btnCancelarImportacaoClick()
{
    if (QryCadastro->isEditing())
        QryCadastro->cancel();
    reject();
}
