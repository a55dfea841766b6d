-- The document type designer's window in the rights tree (its row in mkclasses, checked when the designer
-- opens) and the norm control types of the element properties.
IF NOT EXISTS (SELECT 1 FROM dbo.mkclasses WHERE classname = N'Tfr_neweditor')
    INSERT INTO dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber)
    VALUES (0, N'Модуль Редактор Форм', 0, N'Tfr_neweditor', 0, 4);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.cfg_lab_typenorms)
    INSERT INTO dbo.cfg_lab_typenorms (idTypeNorms, NameTypeNorms) VALUES
        (1, N'Минимум и максимум'), (2, N'Только минимум'), (3, N'Только максимум');
GO
