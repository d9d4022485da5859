#pragma once

// "Cadastro de Produtos": the product register of the session company, with its price chain
// (purchase, cost margin, cost, profit margin, sale; exact on four decimals, rounded once), the
// validations and both duplicate checks, the generated reference, the group and subgroup
// registers opened modally, the fiscal codes and tax lists, the IBS/CBS settings taken from the
// product's NCM unless personalised, the picture path, and the product's first barcode row
// written in the same transaction as the product. The stock balance belongs to the stock
// movements and is never written here.

#include <functional>
#include <optional>
#include <vector>

#include <QHash>

#include "catalogue/cadastro/TfrmBaseCadastro.h"
#include "platform/money/Currency.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class TCampoData;
class TCampoLista;
class TCampoMarcador;
class TCampoNumero;
class TCampoTexto;
class TEditCodigoPesquisa;

// What the purchase entry reads of the product it created.
struct TProdutoImportado
{
    int CODIGO = 0;
    QString REFERENCIA;
    Currency PRC_VENDA;
    Currency MG_LUCRO;
};

class TFrmCadProdutos : public TfrmBaseCadastro
{
    Q_OBJECT

public:
    explicit TFrmCadProdutos(QWidget* AOwner = nullptr);
    ~TFrmCadProdutos() override;

    // The import mode of the purchase entry: a window of its own, shown modally with the import
    // bar ("Confirmar", "Cancelar") in place of the save bar, the edit tab and "Tributação"
    // selected and a new product filled by APreencher (description, unit, reference, codes, taxes,
    // prices, CODIGO_BARRA). Returns the saved row's values, or nothing after "Cancelar".
    static std::optional<TProdutoImportado> Importar(const std::function<void(EditBuffer&)>& APreencher);
    // "Confirmar": validation, duplicate reference, then the product and its barcode row (none for
    // an empty barcode or 'SEM GTIN') in one transaction; no audit, no AntesDeSalvar.
    void btnConfirmarImportacaoClick();
    void btnCancelarImportacaoClick();

    QWidget* pnBotoesImportar = nullptr;
    QLabel* lblImportando = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelarImportacao = nullptr;
    QTabWidget* pgDetalhes = nullptr;
    QWidget* TabTributacao = nullptr;

    // The random source of the generated reference (0 to 999998); tests script it.
    static void DefinirSorteio(std::function<int()> ASorteio);

    void ConfigurarCamposTabela() override;
    bool ValidarCampos() override;
    void AntesDeSalvar() override;
    void DepoisDeSalvar() override;
    // The post; a reference another terminal saved for another product of the company meanwhile
    // (the database's unique key) is refused by name, nothing written.
    [[nodiscard]] bool Gravar(EditBuffer& ARegistro) override;
    // That post, the refusal told to AAviso: every register that writes a product posts by it.
    [[nodiscard]] static bool GravarProduto(EditBuffer& ARegistro, const std::function<void(const QString&)>& AAviso);
    void QryCadastroNewRecord() override;
    void btnNovoClick() override;
    void btnSalvarClick() override;

    // The price chain; each acts only while inserting or editing and not while FCalculando.
    void CalcularPrecoCusto();
    void CalcularMargemCusto();
    void CalcularPrecoVenda();
    void CalcularMargemLucro();
    void RecalcularPrecos();
    bool FCalculando = false;

    // A free reference of the session company, REF100000 to REF1099998.
    [[nodiscard]] QString GerarReferencia() const;
    // False (and REFERENCIA cleared) when another product has the reference; a failing look-up
    // is shown and does not stop the save.
    bool VerificarReferenciaDuplicada();
    // The same for CODIGO_BARRA.
    bool VerificarCodigoBarrasDuplicado();

    // The group (or subgroup) register shown modally; its selected CODIGO goes to the product.
    void btnGrupoClick();
    void btnSubGrupoClick();

    TCampoTexto* edtCodigo = nullptr;
    TCampoData* edtData = nullptr;
    TCampoTexto* edtDescricao = nullptr;
    TCampoTexto* edtUnidade = nullptr;
    TCampoTexto* edtReferencia = nullptr;
    TEditCodigoPesquisa* edtGrupo = nullptr;
    QPushButton* btnGrupo = nullptr;
    TEditCodigoPesquisa* edtSubGrupo = nullptr;
    QPushButton* btnSubGrupo = nullptr;
    TCampoTexto* edtGTIN = nullptr;
    TCampoNumero* edtPrcCompras = nullptr;
    TCampoNumero* edtMgCusto = nullptr;
    TCampoNumero* edtPrcCusto = nullptr;
    TCampoNumero* edtMgLucro = nullptr;
    TCampoNumero* edtPrcVenda = nullptr;
    TCampoNumero* edtEstoqueMinimo = nullptr;
    TCampoNumero* edtEstoqueMaximo = nullptr;
    TCampoNumero* edtEstoqueAtual = nullptr;
    TCampoTexto* edtLocalEstoque = nullptr;
    TCampoMarcador* chkAtivo = nullptr;
    TCampoMarcador* chkBalanca = nullptr;
    TEditCodigoPesquisa* edtNCM = nullptr;

    // "Tributação", "Alíquotas", "Outros Dados", "Observações" and "Reforma Tributária".
    QWidget* TabAliquotas = nullptr;
    QWidget* TabOutrosDados = nullptr;
    QWidget* TabObservacoes = nullptr;
    QWidget* TabReforma = nullptr;
    TEditCodigoPesquisa* edtCEST = nullptr;
    TEditCodigoPesquisa* edtCFOPDentro = nullptr;
    TEditCodigoPesquisa* edtCFOPFora = nullptr;
    TCampoLista* cbOrigem = nullptr;
    TCampoLista* cbCSTICMS = nullptr;
    TCampoLista* cbCSOSN = nullptr;
    TCampoLista* cbCSTIPI = nullptr;
    TCampoLista* cbCSTPIS = nullptr;
    TCampoLista* cbCSTCOFINS = nullptr;
    TCampoNumero* edtAliqICMS = nullptr;
    TCampoNumero* edtAliqICMSFCP = nullptr;
    TCampoNumero* edtMVA = nullptr;
    TCampoNumero* edtRedBCICMS = nullptr;
    TCampoNumero* edtAliqIPI = nullptr;
    TCampoNumero* edtAliqPIS = nullptr;
    TCampoNumero* edtAliqCOFINS = nullptr;
    TCampoNumero* edtQtdFracao = nullptr;
    TCampoNumero* edtPercFrete = nullptr;
    TCampoNumero* edtPeso = nullptr;
    TCampoNumero* edtPesoLiquido = nullptr;
    TCampoNumero* edtPromocaoDesconto = nullptr;
    TCampoMarcador* chkControlaEstoque = nullptr;
    TCampoMarcador* chkEstoqueNegativo = nullptr;
    TCampoMarcador* chkEtiqueta = nullptr;
    TCampoMarcador* chkPromocao = nullptr;
    TCampoMarcador* chkReformaPersonalizada = nullptr;
    TCampoLista* cbCSTIBSCBS = nullptr;
    TCampoNumero* edtAliqIBSUF = nullptr;
    TCampoNumero* edtAliqIBSMun = nullptr;
    TCampoNumero* edtAliqCBS = nullptr;
    TCampoNumero* edtAliqIS = nullptr;
    TCampoTexto* edtCClassTrib = nullptr;
    QLabel* lblReformaInfo = nullptr;

    // The IBS/CBS settings of the tax reform. The CST list and the five values are writable
    // exactly when the product is personalised.
    void AplicarPersonalizacao();
    // The NCM's official settings (REFORMA_TRIBUTARIA_NCM) read for the code in the NCM field
    // (".", "-" and blanks dropped); the label tells which settings apply, and a product that is
    // not personalised takes them (or the defaults).
    void ConsultarReformaNCM();
    // After every open of the list.
    void ReformaDepoisDeAbrir();
    // The product's reform columns from the NCM's settings last read, or the defaults (CST 1,
    // IBS UF 0.1, IBS municipal 0, CBS 0.9, IS 0); only while inserting or editing.
    void PreencherReforma();
    // Ticking keeps the product's own values when it has a CST; otherwise the NCM's are filled.
    void chkReformaPersonalizadaClick();

    // The picture: its path is kept in CAD_PRODUTOS_FOTOS, the file itself is not stored.
    QLabel* imgFoto = nullptr;
    QPushButton* btnColocarFoto = nullptr;
    QPushButton* btnLimparFoto = nullptr;
    // The path of the picture shown (empty when none).
    [[nodiscard]] const QString& CaminhoFoto() const { return FCaminhoFoto; }
    void CarregarFoto();
    void btnColocarFotoClick();
    void btnLimparFotoClick();
    // Replaces the product's picture path, in one transaction; a failure is logged and raised as
    // "Erro em GravarProdutoCaminhoFoto: ...".
    void GravarProdutoCaminhoFoto(int ACodigo, const QString& ACaminho);
    void btnEditarClick() override;

private:
    // Runs a price operation under FCalculando, only while inserting or editing.
    void Calcular(const std::function<void()>& AOperacao);
    void AbrirGrupo(bool AGrupo);
    void NCMSaiu();
    void CarregarListas();
    [[nodiscard]] std::vector<TCampoNumero*> EdicoesReforma() const;

    // The NCM's reform settings last read (none: the defaults apply).
    struct TReformaNCM
    {
        int IdCST = 0;
        Currency IBSUF;
        Currency IBSMun;
        Currency CBS;
        Currency IS;
    };
    std::optional<TReformaNCM> FReformaNCM;
    // CCLASSTRIB of each active CST IBS/CBS, by ID.
    QHash<int, QString> FCClassTribAtivos;
    QString FCaminhoFoto;
    QString FNCMConsultado;
    [[nodiscard]] int Empresa() const;

    std::optional<TProdutoImportado> FImportado;
    bool FPostou = false;
    bool FGravouProduto = false;
};
