#pragma once

// A check box bound to a flag field of a register: checked stores the checked value ('SIM' unless
// set), unchecked the other ('NAO'); any other stored value shows unchecked. Enabled only while
// the record is being inserted or edited.

#include <QCheckBox>
#include <QVariant>

#include "catalogue/cadastro/TLigacaoCampo.h"

class TCampoMarcador : public QCheckBox
{
    Q_OBJECT

public:
    explicit TCampoMarcador(const QString& ATexto = QString(), QWidget* AParent = nullptr);

    void Ligar(EditBuffer* ABuffer, const QString& ACampo) { FLigacao.Ligar(ABuffer, ACampo); }
    void DefinirValores(const QVariant& AMarcado, const QVariant& ADesmarcado);
    [[nodiscard]] TLigacaoCampo& Ligacao() { return FLigacao; }

private:
    void Carregar();

    TLigacaoCampo FLigacao;
    QVariant FMarcado = QStringLiteral("SIM");
    QVariant FDesmarcado = QStringLiteral("NAO");
};
