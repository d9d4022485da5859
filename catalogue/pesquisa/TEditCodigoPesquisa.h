#pragma once

// The code-and-search edit of the registers and documents (city, customer, CFOP, group...): a
// code box, a "..." button and a read-only box with the name of what the code names. Leaving
// the code box looks the typed code up with one statement (the code trimmed, cut to 150
// characters and upper-cased as its only parameter) and shows the name column of the row found,
// or the not-found text ("***") when nothing is found or the box is empty; a signal follows
// every look-up, for the window's own steps. F8 or "..." opens the search dialog "Pesquisa";
// the chosen code goes into the box (and its field) and is looked up.
//
// Bound to a field of an EditBuffer, the box shows the field of the current record and writes
// the typed code into it while the record is being inserted or edited; the look-up of a record
// shown while the edit is hidden waits until it is shown.

#include <QWidget>

#include "catalogue/cadastro/TLigacaoCampo.h"
#include "catalogue/pesquisa/TConfigPesquisa.h"
#include "catalogue/pesquisa/TLinhaPesquisa.h"

class Connection;
class QLineEdit;
class QToolButton;

class TEditCodigoPesquisa : public QWidget
{
    Q_OBJECT

public:
    explicit TEditCodigoPesquisa(Connection& AConexao, QWidget* AParent = nullptr);

    // The look-up: a SELECT with one parameter for the code, and the column shown as the name.
    void DefinirBusca(const QString& ASql, const QString& ACampoNome);
    // The text shown when nothing is found ("***" unless set).
    void DefinirTextoNaoEncontrado(const QString& ATexto) { FNaoEncontrado = ATexto; }
    // What the search dialog searches; its CampoRetorno is the code column.
    void DefinirPesquisa(const TConfigPesquisa& AConfig) { FConfigPesquisa = AConfig; }
    // Codes of at most this many characters (10 unless set).
    void DefinirTamanhoMaximo(int ATamanho);
    void Ligar(EditBuffer* ABuffer, const QString& ACampo) { FLigacao.Ligar(ABuffer, ACampo); }

    [[nodiscard]] QString Codigo() const;
    // Sets the code (and its field while editing) and looks it up.
    void DefinirCodigo(const QString& ACodigo);
    [[nodiscard]] QString Nome() const;
    [[nodiscard]] bool Encontrado() const { return !FLinha.Vazia(); }
    // A column of the row found (NULL when nothing was found).
    [[nodiscard]] Field Campo(const QString& ANome) const { return FLinha.Campo(ANome); }
    [[nodiscard]] const TLinhaPesquisa& LinhaEncontrada() const { return FLinha; }

    // Looks the code in the box up now.
    void Pesquisar();
    // Opens the search dialog (F8, "...").
    void AbrirPesquisa();

    [[nodiscard]] QLineEdit* CaixaCodigo() const { return FCodigo; }
    [[nodiscard]] QToolButton* BotaoPesquisa() const { return FBotao; }
    [[nodiscard]] QLineEdit* CaixaNome() const { return FNome; }
    [[nodiscard]] TLigacaoCampo& Ligacao() { return FLigacao; }

Q_SIGNALS:
    // After each look-up (Encontrado(), Campo() tell what was found).
    void Pesquisado();

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
    void showEvent(QShowEvent* AEvento) override;

private:
    void Carregar();

    Connection& FConexao;
    QLineEdit* FCodigo = nullptr;
    QToolButton* FBotao = nullptr;
    QLineEdit* FNome = nullptr;
    TLigacaoCampo FLigacao;
    QString FSqlBusca;
    QString FCampoNome;
    QString FNaoEncontrado = QStringLiteral("***");
    TConfigPesquisa FConfigPesquisa;
    TLinhaPesquisa FLinha;
    bool FPendente = false;
};
